// The hold button: momentary by default (held while a finger rests on it), latching when the
// setting is on (each press toggles). Core::setHold does the engine's part: the camera, the flag
// and one round of the engine's updates, so that every page redraws its hold frame.
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "vantelo/support/AppState.h"
#include "vantelo/measure/Core.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/main/MainViewController.h"

namespace vantelo {

namespace {
constexpr double kLatchedZPosition = 1000;

bool overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
}

bool MainViewController::isMomentaryStep() const {
    return currentOnboardingStep == OnboardingStep::PRO_TIP || currentOnboardingStep == OnboardingStep::SELECT_LIGHT_SOURCE;
}

bool MainViewController::isLatching() const {
    return foundation::UserDefaults::standard().boolValue(SettingsKey::latchingHoldMode) && !isMomentaryStep();
}

void MainViewController::releaseEngine() {
    Core::shared().setHold(false);
    // Measuring again: the screen stays awake, also after a pausing screen let it sleep.
    ui::Application::shared().setIdleTimerDisabled(true);
}

void MainViewController::holdButtonTouchedDown(ui::Button&) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    if (isLatching()) {
        if (Core::shared().onHold) {
            releaseEngine();
        } else {
            Core::shared().setHold(true);
        }
        AppState::setHoldLatched(Core::shared().onHold);
    } else {
        Core::shared().setHold(true);
    }
    updateHoldState();
}

void MainViewController::holdButtonTouchedUp() {
    if (isLatching()) return;
    ui::SelectionFeedbackGenerator().selectionChanged();
    // A momentary release ends any latch, also one left from before latching was switched off:
    // otherwise every pausing screen would leave the engine held when it closes.
    AppState::setHoldLatched(false);
    releaseEngine();
    updateHoldState();
}

void MainViewController::holdButtonTouchExit(ui::Button&) { holdButtonTouchedUp(); }

void MainViewController::holdButtonTouchCancelled(ui::Button&) { holdButtonTouchedUp(); }

void MainViewController::updateHoldState() {
    const bool onHold = Core::shared().onHold;
    const double target = onHold ? 1 : 0;
    if (holdLabel->alpha() == target) return;  // the styling changes only with the hold state
    holdLabel->setAlpha(target);
    // On a phone the guides tooltip lies where the HOLD label shows: it gives way while held.
    if (guidesTooltipView) guidesTooltipView->setHidden(onHold && overlap(guidesTooltipView->frame(), holdLabel->frame()));

    const bool latched = onHold && isLatching();
    if (latched) {
        lightSourceMenuButton->setEnabled(false);
        holdButton->setBackgroundColor(ui::Color::named("color-orange-overlay"));
        holdButton->setTitle(foundation::localized("main.latching_hold.bottom.label"), ui::ControlState::normal);
    } else {
        // The walkthrough's last step keeps the carousel closed until it ends.
        lightSourceMenuButton->setEnabled(currentOnboardingStep != OnboardingStep::PRO_TIP);
        holdButton->setBackgroundColor(ui::Color::clearColor());
        holdButton->setTitle(std::string(), ui::ControlState::normal);
    }
    applyLetterSpacing(*holdButton);
    holdButton->layer().setZPosition(latched ? kLatchedZPosition : 0);
}

}  // namespace vantelo
