#include "vantelo/app/AppDelegate.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/app/FastlaneAppConfiguration.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/MeasurementType.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/UserDefaultsAccessors.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Old versions stored 0 for "no calibration" and 1 for the factory factor; anything else was a
// calibration the user made.
bool holdsOldCalibration(double stored) { return stored != 0 && stored != 1; }

// A factor the engine can measure with. The old value comes from a file on disk: one that is
// not a positive number would make every reading negative or NaN, so it is dropped instead.
bool isUsableFactor(double factor) { return std::isfinite(factor) && factor > 0; }

}  // namespace

bool AppDelegate::didFinishLaunching() {
    migrateUserDefaults();
    configureAnalytics();
    storeFirstInstalledVersion();
    connectAnalyticsService();
    readDeviceCalibration();
    startNetworkService();
    countAppOpen();
    countOpenSinceOnboarding();
    keepScreenAwake();
    enterScreenshotModeIfLaunchedForIt();
    return true;
}

void AppDelegate::migrateUserDefaults() {
    auto& defaults = foundation::UserDefaults::standard();

    const auto guidesVersion = defaults.string(SettingsKey::lastGuidesViewedAppVersion);
    if (guidesVersion && !guidesVersion->empty()) {
        defaults.setBool(SettingsKey::hasSeenGuides, true);
        defaults.setString(SettingsKey::lastGuidesViewedAppVersion, "");
    }

    const double calibrationSwitch = defaults.doubleValue(SettingsKey::currentCalibrationFactor);
    if (holdsOldCalibration(calibrationSwitch)) {
        if (isUsableFactor(calibrationSwitch)) Core::shared().setUserCalibrationEnabled(true);
        defaults.setDouble(SettingsKey::currentCalibrationFactor, 0);
    }

    const double calibrationFactor = defaults.doubleValue(SettingsKey::lastCalibrationFactor);
    if (holdsOldCalibration(calibrationFactor)) {
        if (isUsableFactor(calibrationFactor)) Core::shared().setUserCalibrationFactor(calibrationFactor);
        defaults.setDouble(SettingsKey::lastCalibrationFactor, 0);
    }
}

void AppDelegate::configureAnalytics() { AnalyticsService::shared().configure(); }

void AppDelegate::storeFirstInstalledVersion() {
    UserDefaultsAccessors::setFirstInstalledVersionIfAbsent(Util::appVersion());
}

void AppDelegate::connectAnalyticsService() {
    const auto analytics = AnalyticsService::sharedPointer();
    CameraService::shared().analyticsService = analytics;
    // The first use of the shared engine starts its 25 Hz ticker.
    Core::shared().analyticsService = analytics;
    DeviceCalibrationService::shared().analyticsService = analytics;
}

void AppDelegate::readDeviceCalibration() {
    auto& calibration = DeviceCalibrationService::shared();
    calibration.deviceService = DeviceService::sharedPointer();
    // Frames are measured with this; they only come once the camera starts, later.
    calibration.deviceCalibration = calibration.readDeviceCalibration();
}

void AppDelegate::startNetworkService() {
    // The monitor reports on its own queue, so this is normally still false here.
    const bool connected = NetworkService::shared().isConnected();
    foundation::log(std::string("Initializing Network Service... are we connected? ") + (connected ? "true" : "false"));
}

void AppDelegate::countAppOpen() { AnalyticsService::shared().countAppOpen(); }

void AppDelegate::countOpenSinceOnboarding() {
    auto& defaults = foundation::UserDefaults::standard();
    if (!defaults.boolValue(SettingsKey::hasViewedWalkthrough)) return;
    defaults.setInteger(SettingsKey::openCountSinceOnboarding,
                        UserDefaultsAccessors::incremented(defaults.integer(SettingsKey::openCountSinceOnboarding)));
}

void AppDelegate::keepScreenAwake() { ui::Application::shared().setIdleTimerDisabled(true); }

void AppDelegate::enterScreenshotModeIfLaunchedForIt() {
    if (foundation::ProcessInfo::processInfo().hasArgument(FastlaneAppConfiguration::launchArgument)) {
        FastlaneAppConfiguration::configure();
    }
}

void AppDelegate::didEnterBackground() {
    auto& defaults = foundation::UserDefaults::standard();
    const Core& core = Core::shared();
    // Only the main screen writes the page index, and it writes valid ones; anything else is
    // reported as the first page.
    const auto pageIndex = defaults.integer(SettingsKey::currentPropertyIndex);
    const auto page = pageIndex >= 0 && pageIndex <= rawValue(MeasurementType::CCT)
                          ? measurementTypeFromRaw(static_cast<int>(pageIndex))
                          : std::nullopt;
    AnalyticsService::shared().trackAppMovedToBackground(core.activeLightSource().key,
                                                         page.value_or(MeasurementType::PPFD), core.isDiffused,
                                                         core.diffuser(),
                                                         CameraService::shared().hasCameraAccess.load() == true);
    defaults.setString(SettingsKey::previousAppVersion, Util::appVersion());
    // The process may be suspended or ended from here on: everything must be on disk.
    defaults.synchronize();
}

namespace {
std::function<void()>& foregroundRenewal() {
    static std::function<void()> renewal;
    return renewal;
}
}  // namespace

void AppDelegate::setForegroundRenewal(std::function<void()> renewal) { foregroundRenewal() = std::move(renewal); }

void AppDelegate::willEnterForeground() {
    // The remote-control link, when it was CONNECTED, connects anew.
    if (const auto renewal = foregroundRenewal()) renewal();
}

void AppDelegate::didBecomeActive() {
    // Every activation, the first included, leaves exactly one live volume observation.
    TouchControlService::shared().observeVolume();
}

}  // namespace vantelo
