/*
 * Runs a calibration flow on one screen: it embeds a page controller, steers a single next button
 * through its pages, and on the last page turns the camera and the shared Core on. The next button
 * there starts a countdown timer that takes an uncalibrated reading one interval before the end.
 * At zero it flashes, then has CalibrationHelper apply the calibration, shows the result in an
 * alert, and uploads a record on success. The page controller is only wired up in prepare for the
 * embed segue. countdownRun_ is a run counter shared by the timer, animation completions and
 * cancel, so callbacks from an older run do nothing.
 */
#include "vantelo/calibration/CalibrationViewController.h"

#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Layer.h"
#include "vantelo/calibration/CalibrationContentViewController.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/calibration/CalibrationPageViewController.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/services/DataCollectionService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/Double.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

// Durations in seconds for the title flip, button colour fade, overlay fades and flash; the flash
// fades out only after kFlashOutDelay, so it stays fully visible for a moment.
constexpr double kTitleFlipDuration = 0.25;     // s
constexpr double kButtonColourDuration = 0.15;  // s
constexpr double kOverlayInDuration = 0.2;      // s
constexpr double kOverlayOutDuration = 0.1;     // s
constexpr double kFlashInDuration = 0.05;       // s
constexpr double kFlashOutDelay = 0.05;         // s
constexpr double kFlashOutDuration = 0.2;       // s
constexpr double kBigLineSize = 48;             // points
constexpr double kTextSize = 14;                // points
// Collection name used by evaluate when uploading a successful calibration record.
const std::string kCollection = "calibration-data";

}  // namespace

// Clipping keeps the background colour that setButtonEnabled animates inside the rounded corners.
void CalibrationViewController::outletsConnected() {
    nextButton->layer().setCornerRadius(24);
    nextButton->setClipsToBounds(true);
}

// Acts only on the embed segue whose destination is a CalibrationPageViewController; any other
// segue is only passed to the base class. The delegate and data handler are set before
// showFirstPage, so the first page already reports to this screen.
void CalibrationViewController::prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) {
    ui::ViewController::prepare(segue, sender);
    if (segue.identifier() != embedPagerSegue) return;
    auto pager = std::dynamic_pointer_cast<CalibrationPageViewController>(segue.destination());
    if (!pager) return;
    auto self = foundation::sharedFrom(this);
    calibrationPageViewController = pager;
    pager->calibrationDelegate = std::static_pointer_cast<CalibrationPageViewControllerDelegate>(self);
    pager->calibrationDataHandler = std::static_pointer_cast<CalibrationWorkflowDataHandler>(self);
    pager->showFirstPage();
}

void CalibrationViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // updateForCurrentPage compares the button title with this same localized string to decide
    // whether a flip back is needed.
    nextButton->setTitle(foundation::localized("generic.next.button"), ui::ControlState::normal);
    applyLetterSpacing(*nextButton);
}

void CalibrationViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Re-syncs the camera, Core hold, button and page dot with whatever page the pager is on.
    updateForCurrentPage();
}

void CalibrationViewController::viewWillDisappear(bool animated) {
    // A countdown does not outlive its screen: nothing is measured or stored for a screen that is
    // gone.
    if (isBeingDismissed() && countdownTimer && countdownTimer->isValid()) {
        // Bumping the run before invalidating makes pending completions, which present the alert
        // or evaluate after the flash, see a different run and return.
        ++countdownRun_;
        countdownTimer->invalidate();
    }
    // Whatever the page, leaving stops the camera and puts Core on hold; postCoreUpdates then
    // posts the current tick so observers pick up the hold.
    CameraService::shared().stop();
    Core::shared().onHold = true;
    postCoreUpdates();
    ui::ViewController::viewWillDisappear(animated);
}

// A missing type is reported as a programming error and falls back to METER, so calibrationRecord
// still gets a method name.
CalibrationType CalibrationViewController::getCalibrationType() const {
    if (!calibrationType) {
        ui::reportProgrammingError("the calibration screen was opened without a calibration type");
        return CalibrationType::METER;
    }
    return *calibrationType;
}

void CalibrationViewController::postCoreUpdates() {
    Core& core = Core::shared();
    // Posts each name with the current tick counter; an empty name list posts nothing.
    for (const auto& name : coreUpdateNotificationNames) core.notifications.post(name, core.tickCounter);
}

// The button's rules -----------------------------------------------------------------------------

void CalibrationViewController::setButtonEnabled(bool enabled) {
    // The enabled state changes at once, only the colour fades; the weak pointer keeps the
    // animation from holding the button alive.
    nextButton->setEnabled(enabled);
    std::weak_ptr<ui::Button> button = nextButton.get();
    ui::View::animate(kButtonColourDuration, [button, enabled] {
        if (auto b = button.lock()) b->setBackgroundColor(ui::Color::named(enabled ? "color-button" : "color-button-disabled"));
    });
}

// The title is swapped inside the flip transition, and letter spacing is applied again to each new
// title, as in viewDidLoad.
void CalibrationViewController::setButtonTitle(const std::string& key, unsigned flip) {
    std::weak_ptr<ui::Button> button = nextButton.get();
    const std::string title = foundation::localized(key);
    ui::View::transition(nextButton.get(), kTitleFlipDuration, flip, [button, title] {
        if (auto b = button.lock()) {
            b->setTitle(title, ui::ControlState::normal);
            applyLetterSpacing(*b);
        }
    });
}

void CalibrationViewController::setReferenceValue(double value) {
    referenceValue = value;
    applyReferenceRule();
}

void CalibrationViewController::setIsLightTooLow(bool tooLow) {
    isLightTooLow = tooLow;
    applyReferenceRule();
}

void CalibrationViewController::applyReferenceRule() {
    // The rule: a positive reference and enough light. A reference of 0 disables the button; 250
    // with isLightTooLow false enables it.
    const bool enabled = referenceValue > 0 && !isLightTooLow;
    setButtonEnabled(enabled);
    auto p = pager();
    if (!p) return;
    // The pager gets the same verdict, so swiping to the last page follows the button's rule; its
    // data source is reloaded only while the reference page is showing, so the change takes effect
    // there at once.
    p->canContinueToLastPage = enabled;
    if (p->currentIndex == CalibrationPageViewController::REFERENCE_PAGE) p->reloadDataSource();
}

void CalibrationViewController::currentMeasurementUpdated(double value) {
    auto p = pager();
    // Only the last page uses the live reading; elsewhere this is ignored and the page's own rule
    // stays.
    if (!p || p->currentIndex != CalibrationPageViewController::LAST_PAGE) return;
    // Needs a positive reference, a live value above MIN_READING and the diffused check from the
    // content controller.
    setButtonEnabled(referenceValue > 0 && value > MIN_READING && CalibrationContentViewController::countsAsDiffused());
}

// Pages -----------------------------------------------------------------------------------------

void CalibrationViewController::pageDidChange() { updateForCurrentPage(); }

void CalibrationViewController::updateForCurrentPage() {
    auto p = pager();
    if (!p) return;
    const int page = p->currentIndex;
    // Pages before the last stop the camera, hold Core and let the screen sleep again.
    if (page < CalibrationPageViewController::LAST_PAGE) {
        CameraService::shared().stop();
        Core::shared().onHold = true;
        ui::Application::shared().setIdleTimerDisabled(false);
        // The flip runs only when the title differs, so moving between early pages does not
        // animate.
        if (nextButton->title(ui::ControlState::normal) != foundation::localized("generic.next.button")) {
            setButtonTitle("generic.next.button", ui::AnimationOptions::transitionFlipFromBottom);
        }
        if (page == CalibrationPageViewController::REFERENCE_PAGE) {
            applyReferenceRule();
        } else {
            setButtonEnabled(true);
        }
    } else {
        // The last page starts the camera, lifts the hold, posts an update, keeps the screen
        // awake, and judges the button at once from a fresh uncalibrated reading instead of
        // waiting for the next measurement update.
        setButtonTitle("calibration.flow.calibrate.button", ui::AnimationOptions::transitionFlipFromTop);
        CameraService::shared().start(false);
        Core::shared().onHold = false;
        postCoreUpdates();
        ui::Application::shared().setIdleTimerDisabled(true);
        currentMeasurementUpdated(CalibrationHelper::shared().uncalibratedReading(calibrationUnit).first);
    }
    // The page dot follows the pager's index in every case.
    pageControl->setCurrentPage(page);
}

void CalibrationViewController::nextButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    auto p = pager();
    if (!p) return;
    // Before the last page the button advances and updates at once; on the last page it starts the
    // countdown.
    if (p->currentIndex < CalibrationPageViewController::LAST_PAGE) {
        p->showNextPage();
        updateForCurrentPage();
    } else {
        startCountdown();
    }
}

void CalibrationViewController::dismissButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

// The countdown ---------------------------------------------------------------------------------

void CalibrationViewController::startCountdown() {
    // Any earlier timer is stopped and the run bumped, so callbacks from a previous countdown end.
    if (countdownTimer) countdownTimer->invalidate();
    ++countdownRun_;
    showCountdownOverlay();
    currentCalibrationCountDown = CALIBRATION_COUNT_DOWN;
    std::weak_ptr<CalibrationViewController> weak = foundation::weakFrom(this);
    // Repeating timer capturing the screen weakly: ticks after the screen is released do nothing.
    countdownTimer = foundation::Timer::scheduledTimer(COUNT_DOWN_INTERVAL, true, [weak](foundation::Timer&) {
        if (auto screen = weak.lock()) screen->countdownTicked();
    });
}

void CalibrationViewController::showCountdownOverlay() {
    std::weak_ptr<CalibrationViewController> weak = foundation::weakFrom(this);
    // A new alert per countdown whose cancel action calls cancelCountdown; its text is filled
    // before presenting.
    overlayInfoAlert = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertController::Style::alert);
    overlayInfoAlert->addAction(ui::AlertAction::make(foundation::localized("generic.cancel.button"),
                                                      ui::AlertAction::Style::cancel, [weak](ui::AlertAction&) {
                                                          if (auto screen = weak.lock()) screen->cancelCountdown();
                                                      }));
    setCountdownText(CALIBRATION_COUNT_DOWN);
    if (auto blackout = blackoutViewDelegate.lock()) {
        ui::View::animate(kOverlayInDuration, [blackout] { blackout->showBlackout(); });
    }
    std::weak_ptr<ui::View> overlay = countdownOverlay.get();
    std::weak_ptr<ui::AlertController> alert = overlayInfoAlert;
    // Blackout and countdown overlay fade in together; the alert is presented only in the
    // completion.
    ui::View::animate(
        kOverlayInDuration,
        [overlay] {
            if (auto o = overlay.lock()) o->setAlpha(1);
        },
        [weak, alert, run = countdownRun_](bool) {
            auto screen = weak.lock();
            auto shown = alert.lock();
            // Not when the countdown was cancelled or replaced in the meantime.
            if (!screen || !shown || screen->countdownRun_ != run) return;
            screen->present(shown, true);
        });
}

void CalibrationViewController::setCountdownText(double seconds) {
    // Seconds are shown with no decimals under the countdown title.
    setOverlayMessage(foundation::localized("calibration.flow.overlay.countdown.title"), formatted(seconds, 0),
                      foundation::localized("calibration.flow.overlay.countdown.description"));
}

void CalibrationViewController::setOverlayMessage(const std::string& title, const std::string& bigLine,
                                                  const std::string& text) {
    // Does nothing when no alert exists. The message is a newline, the bold big line, a blank
    // line, then the small text.
    if (!overlayInfoAlert) return;
    overlayInfoAlert->setTitle(title);
    ui::AttributedString message("\n");
    ui::TextAttributes big;
    big.font = ui::Font::boldSystemFont(kBigLineSize);
    message.append(ui::AttributedString(bigLine, big));
    message.append(ui::AttributedString("\n\n"));
    ui::TextAttributes small;
    small.font = ui::Font::systemFont(kTextSize);
    message.append(ui::AttributedString(text, small));
    overlayInfoAlert->setAttributedMessage(message);
}

void CalibrationViewController::countdownTicked() {
    // No value means no countdown is running, so a stray tick does nothing.
    if (!currentCalibrationCountDown) return;
    // Steps of 0.5 from 10.0 are exact in binary, so the comparisons below are exact too.
    const double s = *currentCalibrationCountDown - COUNT_DOWN_INTERVAL;
    currentCalibrationCountDown = s;
    // Only whole seconds update the text. With a start of 10.0 and steps of 0.5, 9.5 leaves the
    // text, 9.0 shows 9, 0.5 takes the reading and 0.0 flashes.
    if (s == std::floor(s)) setCountdownText(s);
    // The reading is stored one interval before zero, so it exists before the flash and evaluate.
    if (s == COUNT_DOWN_INTERVAL) {
        uncalibratedMeasurementValue = CalibrationHelper::shared().uncalibratedReading(calibrationUnit).first;
    }
    // Using <= also stops a countdown that has passed zero; the timer is invalidated so no further
    // tick flashes again.
    if (s <= 0) {
        flash();
        if (countdownTimer) countdownTimer->invalidate();
    }
}

void CalibrationViewController::flash() {
    std::weak_ptr<CalibrationViewController> weak = foundation::weakFrom(this);
    std::weak_ptr<ui::View> overlay = flashOverlay.get();
    // The flash fades in with ease-in; the completion evaluates only if the run is unchanged, but
    // the fade-out runs either way, so a cancelled flash still disappears.
    ui::View::animate(
        kFlashInDuration, 0, ui::AnimationOptions::curveEaseIn,
        [overlay] {
            if (auto o = overlay.lock()) o->setAlpha(1);
        },
        [weak, overlay, run = countdownRun_](bool) {
            if (auto screen = weak.lock(); screen && screen->countdownRun_ == run) screen->evaluate();
            ui::View::animate(kFlashOutDuration, kFlashOutDelay, ui::AnimationOptions::curveEaseOut, [overlay] {
                if (auto o = overlay.lock()) o->setAlpha(0);
            });
        });
}

void CalibrationViewController::evaluate() {
    // Uses the reading stored during the countdown and the user's reference value.
    const auto result = CalibrationHelper::shared().applyUserCalibration(calibrationUnit, false,
                                                                          uncalibratedMeasurementValue, referenceValue);
    switch (result) {
        case CalibrationResult::APPLIED:
            // Only an applied calibration is uploaded, with no completion handler; the record is
            // built after applying, so it carries the new factor.
            DataCollectionService::shared().upload(calibrationRecord(), kCollection, nullptr);
            showResult("calibration.flow.overlay.success.title", "✅",
                       foundation::localized("calibration.flow.overlay.success.description"), "generic.done.button", true);
            break;
        case CalibrationResult::OUT_OF_RANGE: {
            const std::string unit = CalibrationContentViewController::unitShortText(calibrationUnit);
            // Both values use no decimals plus the unit's short text: 812.4 becomes "812" followed
            // by that text.
            const std::string measured = formatted(uncalibratedMeasurementValue, 0) + " " + unit;
            const std::string reference = formatted(referenceValue, 0) + " " + unit;
            showResult("calibration.flow.overlay.not_possible.title", "⚠️",
                       foundation::formatString(foundation::localized("calibration.flow.overlay.out_of_range.description"),
                                                {measured, reference}),
                       "generic.try_again.button", false);
            break;
        }
        case CalibrationResult::INVALID_VALUES:
            showResult("calibration.flow.overlay.not_possible.title", "❌",
                       foundation::localized("calibration.flow.overlay.invalid_values.description"),
                       "generic.try_again.button", false);
            break;
    }
}

void CalibrationViewController::showResult(const std::string& titleKey, const std::string& bigLine,
                                           const std::string& text, const std::string& actionKey, bool finishes) {
    // The countdown alert still on screen is removed without animation before the result alert
    // replaces it.
    if (auto shown = presentedViewController()) shown->dismiss(false);
    std::weak_ptr<CalibrationViewController> weak = foundation::weakFrom(this);
    overlayInfoAlert = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertController::Style::alert);
    // The single action either finishes the flow or, for a retry, cancels the countdown, which
    // fades the overlays and leaves the last page ready for another countdown.
    overlayInfoAlert->addAction(ui::AlertAction::make(foundation::localized(actionKey), ui::AlertAction::Style::cancel,
                                                      [weak, finishes](ui::AlertAction&) {
                                                          auto screen = weak.lock();
                                                          if (!screen) return;
                                                          if (finishes) {
                                                              screen->finish();
                                                          } else {
                                                              screen->cancelCountdown();
                                                          }
                                                      }));
    setOverlayMessage(foundation::localized(titleKey), bigLine, text);
    present(overlayInfoAlert, true);
}

void CalibrationViewController::cancelCountdown() {
    // The timer stops at once, and a flash already under way ends without an evaluation: no tick
    // may take a reading or start a flash while the overlays fade.
    ++countdownRun_;
    if (countdownTimer) countdownTimer->invalidate();
    // The alert is dismissed only while it is still presented.
    if (overlayInfoAlert && overlayInfoAlert->presentingViewController()) overlayInfoAlert->dismiss(true);
    if (auto blackout = blackoutViewDelegate.lock()) {
        ui::View::animate(kOverlayOutDuration, [blackout] { blackout->hideBlackout(); });
    }
    std::weak_ptr<ui::View> overlay = countdownOverlay.get();
    ui::View::animate(kOverlayOutDuration, [overlay] {
        if (auto o = overlay.lock()) o->setAlpha(0);
    });
}

void CalibrationViewController::finish() {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // The owner is kept alive across the dismissal, then told to dismiss after the blackout starts
    // fading.
    auto owner = dismissViewControllerDelegate.lock();  // held here: dismissing may release it
    dismiss(true);
    if (auto blackout = blackoutViewDelegate.lock()) {
        ui::View::animate(kOverlayOutDuration, [blackout] { blackout->hideBlackout(); });
    }
    if (owner) owner->dismissViewController();
}

// The record ------------------------------------------------------------------------------------

FirebaseService::Record CalibrationViewController::calibrationRecord() const {
    // The values are read when the record is built: Core's light source and calibration factor,
    // the stored unit setting, and this screen's reading and reference.
    const Core& core = Core::shared();
    FirebaseService::Record record;
    record["deviceModel"] = CalibrationInfoViewController::deviceName();
    record["calibrationMethod"] = caseName(getCalibrationType());
    record["referenceValue"] = jsonValue(referenceValue);
    record["measuredValue"] = jsonValue(uncalibratedMeasurementValue);
    record["calibrationUnit"] = caseName(calibrationUnit);
    record["selectedIlluminanceUnit"] = shortText(UserDefaultsAccessors::illuminanceUnit());
    record["selectedLightSource"] = core.activeLightSource().key;
    record["newCalibrationFactor"] = jsonValue(core.userCalibrationFactor());
    record["appVersion"] = Util::appVersion();
    return record;
}

}  // namespace vantelo
