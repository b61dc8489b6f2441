/*
 * Applies, checks and retires the user calibration factor held in Core, and records its version,
 * date and reference text in the standard user defaults. applyUserCalibration validates a measured
 * and reference pair, stores the factor and switches it on, then posts userCalibrationChanged and
 * tracks the event. resetUserCalibrationToFactory clears the same three keys and posts the same
 * notification. needsImprovedMeasurementNotice raises the stored device-calibration version to
 * CURRENT_DEVICE_CALIBRATION_VERSION and writes each step, which is why
 * showImprovedMeasurementNoticeIfNeeded checks for a presentation root before it calls it.
 */
#include "vantelo/services/CalibrationHelper.h"

#include <cmath>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationFeedbackGenerator.h"
#include "platform/ui/Window.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/OkAlert.h"
#include "vantelo/services/PresentOnTopmost.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {

namespace {

namespace keys = SettingsKey;

// The first version counted when none is stored: calibrations older than the versioning.
constexpr std::int64_t FIRST_COUNTED_VERSION = 2;
// Below this version every user calibration is outdated, whatever the model.
constexpr std::int64_t LAST_VERSION_OUTDATING_ALL = 7;
// 2^63: the first whole number a 64-bit signed integer cannot hold.
constexpr double INT64_LIMIT = 9223372036854775808.0;

foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

// The unit text appended to the stored reference: the localized PPFD unit, otherwise the short
// text of the illuminance unit chosen in the settings at the moment of calibration.
std::string unitText(CalibrationUnit unit) {
    if (unit == CalibrationUnit::PPFD) return foundation::localized("generic.ppfd.unit");
    return shortText(UserDefaultsAccessors::illuminanceUnit());
}

// The root that alerts are shown from; none while the application has no key window with one.
std::shared_ptr<ui::ViewController> presentationRoot() {
    auto window = ui::Application::shared().keyWindow();
    // A key window without a root controller also yields none, so callers treat both cases alike.
    return window ? window->rootViewController() : nullptr;
}

// Localizes both keys and presents an OK alert over whatever the root currently shows; with no
// root the alert is dropped silently, and the caller's other steps still run.
void showAlert(const std::string& titleKey, const std::string& messageKey) {
    if (auto root = presentationRoot()) {
        presentOnTopmost(okAlert(foundation::localized(titleKey), foundation::localized(messageKey)), root, true);
    }
}

// Writes the factor first, then its switch; every path in this file that changes the factor goes
// through here, so the two are always set together.
void setUserCalibration(double factor, bool enabled) {
    Core::shared().setUserCalibrationFactor(factor);
    Core::shared().setUserCalibrationEnabled(enabled);
}

}  // namespace

// Function-local static: built on the first call, with initialization made thread-safe by the
// language.
CalibrationHelper& CalibrationHelper::shared() {
    static CalibrationHelper instance;
    return instance;
}

CalibrationResult CalibrationHelper::applyUserCalibration(CalibrationUnit unit, bool force, double measured,
                                                          double reference) {
    // Written as !(x > 0) so that NaN, which compares false with everything, is refused along with
    // zero and negative values.
    if (!(measured > 0) || !(reference > 0)) return CalibrationResult::INVALID_VALUES;
    // The stored text holds the reference as a whole number: one that has none is refused before
    // it is truncated, as is a factor that would turn every reading into zero or infinity.
    if (!std::isfinite(reference) || reference >= INT64_LIMIT) return CalibrationResult::INVALID_VALUES;
    // Example: measured 400 and reference 500 give 1.25; reference 1e10 over measured 1e-300
    // overflows to infinity, and a tiny reference over a huge measurement underflows to 0, and the
    // next line refuses both.
    const double factor = reference / measured;
    if (!std::isfinite(factor) || !(factor > 0)) return CalibrationResult::INVALID_VALUES;
    // The bounds are exclusive, so 0.3 and 3.0 themselves are out of range; measured 100 and
    // reference 350 give 3.5, which is accepted only with force. Force skips only this check,
    // never the validity checks above.
    if (!force && (factor <= CALIBRATION_FACTOR_MIN || factor >= CALIBRATION_FACTOR_MAX)) {
        return CalibrationResult::OUT_OF_RANGE;
    }

    const std::string text = unitText(unit);
    // Stamps the current version, so needsImprovedMeasurementNotice finds nothing outdated for
    // this calibration until CURRENT_DEVICE_CALIBRATION_VERSION is raised.
    defaults().setInteger(keys::deviceCalibrationVersion, CURRENT_DEVICE_CALIBRATION_VERSION);
    defaults().setDate(keys::lastCalibrationDate, foundation::Date::now());
    // Example: reference 512.9 stores "512", a space and the unit text; the fraction is truncated
    // away, which is why the reference must fit in 64 bits.
    defaults().setString(keys::lastCalibrationValue,
                         std::to_string(static_cast<std::int64_t>(std::trunc(reference))) + " " + text);
    // The factor is switched on only after the settings are written, and listeners are told
    // afterwards.
    setUserCalibration(factor, true);
    foundation::NotificationCenter::defaultCenter().post(NotificationName::userCalibrationChanged);
    AnalyticsService::shared().track(AnalyticsService::EVENT_USER_CALIBRATION_PERFORMED,
                                     {{AnalyticsService::PARAM_CALIBRATION_FACTOR, foundation::PropertyValue(factor)}});
#if VANTELO_DEVELOPMENT_BUILD
    foundation::log("calibrated using " + text + " with measurement: " + foundation::describe(measured) +
                    " and reference: " + foundation::describe(reference) +
                    ". New factor: " + foundation::describe(factor));
#endif
    return CalibrationResult::APPLIED;
}

// Starts from PPFD and, for illuminance, picks lux or foot-candles by the chosen unit, then
// divides the factor out. Example: a lux reading of 500 with factor 1.25 enabled gives {400,
// 1.25}, and with calibration off it gives {500, 1.0}.
std::pair<double, double> CalibrationHelper::uncalibratedReading(CalibrationUnit unit) const {
    const Core& core = Core::shared();
    double value = core.ppfd;
    if (unit == CalibrationUnit::ILLUMINANCE) {
        value = UserDefaultsAccessors::illuminanceUnit() == IlluminanceUnit::LUX ? core.lux : core.fc;
    }
    // When the switch is off, the stored factor is ignored, so a factor kept for a later restore
    // does not distort the result.
    const double factor = core.isUserCalibrationEnabled() ? core.userCalibrationFactor() : 1.0;
    return {value / factor, factor};
}

bool CalibrationHelper::needsImprovedMeasurementNotice() {
    const double factor = Core::shared().userCalibrationFactor();
    // An exact 1.0 means there is nothing to retire; the stored version is then left untouched.
    if (factor == 1.0) return false;
    // A factor that no calibration could have stored is retired like an outdated one.
    bool needed = !(std::isfinite(factor) && factor > 0);
    // Compared by exact display name with every name listed for each version walked.
    const std::string model = DeviceService::shared().currentDevice().displayName;
    const auto& changed = DeviceCalibrationService::changedDevicesByVersion();
    while (true) {
        // Each pass reads the version back from defaults, so every step is written before the
        // next. Trace: stored 0 becomes 2, and 2 to 6 set needed; each version is looked up, 3 to
        // 9 are written in turn, and reading 9 returns.
        std::int64_t version = defaults().integer(keys::deviceCalibrationVersion);
        // Versions above the current one are never written; they count as current, so the walk
        // always ends. A negative one is as good as none.
        if (version >= CURRENT_DEVICE_CALIBRATION_VERSION) return needed;
        // Zero, as written by resetUserCalibrationToFactory, or a negative value restarts the walk
        // at FIRST_COUNTED_VERSION and is written at once.
        if (version <= 0) {
            version = FIRST_COUNTED_VERSION;
            defaults().setInteger(keys::deviceCalibrationVersion, version);
        }
        // Versions 2 to 6 outdate the calibration on every model; from 7 on, only models listed
        // for that version are outdated.
        if (version < LAST_VERSION_OUTDATING_ALL) needed = true;
        // The map is keyed by int; the versions that reach here lie between 2 and 8, so the
        // narrowing keeps them.
        if (auto entry = changed.find(static_cast<int>(version)); entry != changed.end()) {
            for (const auto& name : entry->second) {
                if (name == model) needed = true;
            }
        }
        defaults().setInteger(keys::deviceCalibrationVersion, version + 1);
    }
}

void CalibrationHelper::showImprovedMeasurementNoticeIfNeeded() {
    // The check advances the stored version itself, so this test must stay before it, or a missing
    // root would lose the notice.
    if (!presentationRoot()) return;
    if (!needsImprovedMeasurementNotice()) return;
    showAlert("ios.alert.improved_measurement.title", "ios.alert.improved_measurement.message");
    // Resets the factor to 1.0 rather than only switching it off, so the next check returns false
    // at its first test.
    setUserCalibration(1.0, false);
    // Also brings a stored version above the current one down to the current one: for example, 12
    // makes the walk return at once, and here 9 is written.
    defaults().setInteger(keys::deviceCalibrationVersion, CURRENT_DEVICE_CALIBRATION_VERSION);
    ui::NotificationFeedbackGenerator().notificationOccurred(ui::NotificationFeedbackType::success);
}

// Unlike useFactoryCalibration, this discards the factor: 1.0 and off, version 0, a zero date and
// an empty value text. A later restoreLastUserCalibration only re-enables 1.0.
void CalibrationHelper::resetUserCalibrationToFactory() {
    setUserCalibration(1.0, false);
    defaults().setInteger(keys::deviceCalibrationVersion, 0);
    defaults().setDate(keys::lastCalibrationDate, foundation::Date{0});
    defaults().setString(keys::lastCalibrationValue, "");
    foundation::NotificationCenter::defaultCenter().post(NotificationName::userCalibrationChanged);
}

void CalibrationHelper::restoreLastUserCalibration() {
    // Only switches the kept factor back on; no userCalibrationChanged is posted here, unlike in
    // apply and reset.
    Core::shared().setUserCalibrationEnabled(true);
    showAlert("ios.alert.calibration_reset_to_last_setting.title", "alert.calibration_reset_to_last_setting.message");
}

void CalibrationHelper::useFactoryCalibration() {
    // Keeps the factor, date and value text, so the switch can bring them back; the reset event is
    // tracked even though nothing is erased.
    Core::shared().setUserCalibrationEnabled(false);
    AnalyticsService::shared().track(AnalyticsService::EVENT_USER_CALIBRATION_RESET);
    showAlert("ios.alert.calibration_reset_to_factorymode.title", "alert.calibration_reset_to_factorymode.message");
}

}  // namespace vantelo
