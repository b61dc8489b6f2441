/*
 * Runs the developer screen. On load it makes itself the delegate of the reference meter and the
 * remote control, and hands the remote control the meter and the series logger. While visible it
 * follows the engine's 25 Hz update to refresh the picture, value, statistics and details, and
 * follows connection changes to retitle the connect button. Appearing puts the engine into
 * developer mode and starts the camera; disappearing leaves developer mode and disconnects the
 * remote control. Hold stops and restarts the camera, and taps on the black cover and the
 * statistics box have their own handlers.
 */
#include "vantelo/devmode/DeveloperModeViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/VisualEffectView.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/devmode/DeveloperModeTexts.h"
#include "vantelo/devmode/CoreLogger.h"
#include "vantelo/devmode/HiokiBluetoothService.h"
#include "vantelo/devmode/VanteloConnectService.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/FormatSignificantDigits.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// Creates a new generator on each call; used by the dismiss, meter and reset taps.
void mediumImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred(); }

}  // namespace

void DeveloperModeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto self = foundation::sharedFrom(this);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &DeveloperModeViewController::dismissKeyboard);
    // Taps still reach buttons and fields; the recognizer only closes the keyboard along the way.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    HiokiBluetoothService::shared().delegate = self;
    auto& remote = VanteloConnectService::shared();
    remote.developerModeDelegate = self;
    // The instruments the remote control drives exist from the first opening of this screen on.
    remote.luxMeter = HiokiBluetoothService::sharedPointer();
    remote.seriesLogger = CoreLogger::sharedPointer();
}

void DeveloperModeViewController::dismissKeyboard() { vantelo::dismissKeyboard(*this); }

void DeveloperModeViewController::setAdvancedReadingsView(std::shared_ptr<ui::View> box) {
    advancedReadingsView.connect(box);
    if (!box) return;
    // The blur fills the box and follows its size; inserted at index 0, it lies beneath the
    // captions and values.
    auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurEffect{ui::BlurEffect::Style::dark}, box->bounds());
    blur->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    blur->setAlpha(0.9);
    box->insertSubview(blur, 0);
    // Enabled so that the box receives the tap that resets its statistics.
    box->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(foundation::sharedFrom(this),
                   &DeveloperModeViewController::resetAdvancedReadings);
    box->addGestureRecognizer(tap);
}

void DeveloperModeViewController::postCoreUpdates() {
    auto& core = Core::shared();
    // Lets observers of these names update at once with the current tick, rather than at the next
    // update, for example after hold stops the camera.
    for (const auto& name : coreUpdateNotificationNames) core.notifications.post(name, core.tickCounter);
}

void DeveloperModeViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto self = foundation::sharedFrom(this);
    auto weak = std::weak_ptr(self);
    auto& core = Core::shared();
    // Weak captures keep the registrations from holding the screen alive; the engine's observer is
    // removed again in viewWillDisappear.
    core.notifications.addObserver(self, NotificationName::coreUpdated25Fps, [weak](const foundation::Notification&) {
        if (auto screen = weak.lock()) screen->coreUpdated25Fps();
    });
    foundation::NotificationCenter::defaultCenter().addObserver(
        self, NotificationName::connectStateChanged, [weak](const foundation::Notification&) {
            if (auto screen = weak.lock()) screen->connectStateChanged();
        });
    // Appearing always resumes the camera and clears any hold left over from an earlier visit.
    core.developerMode = true;
    CameraService::shared().start(false);
    core.onHold = false;
    postCoreUpdates();
    // Keeps the display from sleeping while this screen is open.
    ui::Application::shared().setIdleTimerDisabled(true);
}

void DeveloperModeViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    auto& core = Core::shared();
    // Drops this screen's engine observations, so its labels stop updating while it is hidden.
    core.notifications.removeObserver(this);
    core.developerMode = false;
    // Leaving the screen ends the remote control's session.
    VanteloConnectService::shared().disconnect();
}

void DeveloperModeViewController::dismissButtonTapped(ui::Button&) {
    mediumImpact();
    dismiss(true);
}

void DeveloperModeViewController::holdTapped(ui::Button&) {
    auto& core = Core::shared();
    // Toggles: a held camera is restarted with the same argument used on appearing; a running one
    // is stopped.
    if (core.onHold) {
        CameraService::shared().start(false);
        core.onHold = false;
    } else {
        CameraService::shared().stop();
        core.onHold = true;
    }
    postCoreUpdates();
}

void DeveloperModeViewController::connectButtonTapped(ui::Button&) { VanteloConnectService::shared().connectButtonTapped(*this); }

void DeveloperModeViewController::connectStateChanged() {
    auto& remote = VanteloConnectService::shared();
    // The title depends on both the connection state and the connect id.
    connectButton->setTitle(connectButtonTitle(remote.connectionState(), remote.connectId), ui::ControlState::normal);
    applyLetterSpacing(*connectButton);
}

void DeveloperModeViewController::hiokiButtonTapped(ui::Button&) {
    mediumImpact();
    HiokiBluetoothService::shared().toggle(std::nullopt);
}

void DeveloperModeViewController::bleStatusChanged() {
    auto& meter = HiokiBluetoothService::shared();
    hiokiButton->setTitle(HiokiBluetoothService::title(meter.status), ui::ControlState::normal);
    applyLetterSpacing(*hiokiButton);
    // A fresh connection is sent the read command at once.
    if (meter.status == BleStatus::CONNECTED) meter.send(HiokiBluetoothService::READ_LUX_CMD);
    // With refLux cleared, the details show "---" and the logger counts the reference as NaN.
    if (meter.status == BleStatus::DISCONNECTED) Core::shared().refLux = std::nullopt;
}

void DeveloperModeViewController::showBlackoutView() { blackoutView->setHidden(false); }

void DeveloperModeViewController::hideBlackoutView() { blackoutView->setHidden(true); }

void DeveloperModeViewController::blackoutViewTapped(ui::Button&) {
    auto& remote = VanteloConnectService::shared();
    // Turned off for good by the remote control: only its next SCREEN command lights the screen.
    if (remote.enforcedOff) return;
    // Lights the screen to COVER_TAP_BRIGHTNESS and tells the remote control the screen is on
    // again.
    Util::setBrightnessOnMain(COVER_TAP_BRIGHTNESS);
    blackoutView->setHidden(true);
    remote.screenOffState = false;
}

void DeveloperModeViewController::resetAdvancedReadings() {
    mediumImpact();
    // The box fades out, its histories are emptied, and it fades back in.
    auto box = advancedReadingsView.get();
    ui::View::animate(
        RESET_FADE_SECONDS, 0, 0, [box] { box->setAlpha(0); },
        [box](bool) {
            // Emptied only once the box is invisible, so the old statistics never flash empty.
            auto& core = Core::shared();
            // Both histories are emptied, although the box shows only the lux statistics.
            core.advancedReadingLuxArray.clear();
            core.advancedReadingCctArray.clear();
            ui::View::animate(RESET_FADE_SECONDS, [box] { box->setAlpha(1); });
        });
}

void DeveloperModeViewController::coreUpdated25Fps() {
    auto& core = Core::shared();
    auto& camera = CameraService::shared();
    // Runs on every 25 Hz tick while the screen is visible, rebuilding each text from the engine's
    // current values.
    cameraImage->setImage(core.lightIsWhiteImage);
    measurementValueLabel->setText(formatThreeSignificantDigits(core.lux));
    const auto statistics = advancedReadingTexts(core.advancedReadingLuxArray);
    advancedReadingsStdDevLabel->setText(statistics.standardDeviation);
    advancedReadingsAverageLabel->setText(statistics.average);
    advancedReadingsMaxLabel->setText(statistics.maximum);
    advancedReadingsMinLabel->setText(statistics.minimum);
    DeveloperDetails details;
    details.refLux = core.refLux;
    details.I_raw = core.I_raw;
    details.cct = core.cct;
    details.activeFps = camera.activeFps();
    details.fps = core.fps;
    details.exposureDebugText = camera.exposureDebugText();
    details.meanY = core.meanY;
    details.meanYCenter = core.meanYCenter;
    details.diffuser = core.diffuser();
    details.isDiffused = core.isDiffused;
    details.isUserCalibrationEnabled = core.isUserCalibrationEnabled();
    details.userCalibrationFactor = core.userCalibrationFactor();
    measurementDetailsLabel->setText(developerDetailsText(details));
    // Recomputed on each update, so the button's color follows core.onHold: orange while held.
    holdButton->setBackgroundColor(core.onHold ? ui::Color::systemOrangeColor() : ui::Color::lightGrayColor());
}

}  // namespace vantelo
