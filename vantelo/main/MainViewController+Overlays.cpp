// The main screen's entry points for the walkthrough and for its notices, dialogs and overlays.
// The touch lock is complete here; the others are called from where the screen's life cycle needs
// them and do their work once the walkthrough and the notices are built.
#include "platform/foundation/DispatchQueue.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/main/MainViewController.h"

namespace vantelo {

void MainViewController::showOnboardingStep(OnboardingStep) {
    // LATER(walkthrough): enters the step when the current one allows it.
}

void MainViewController::showAppOpenDialog() {
    // LATER(AlertScreenViewController): the promotion and refer-a-friend dialogs.
}

void MainViewController::showGuidesTooltipIfNeeded() {
    // LATER(guides tooltip)
}

void MainViewController::updateDiffuserButton() {
    // LATER(diffuser notice): the diffuser button and the scheduling of its tooltip.
}

void MainViewController::drawAccessoryPlacementIfNeeded() {
    // LATER(AccessoryPlacementCrosshairsOverlay): the accessory marker in crosshairsOverlayView.
}

void MainViewController::diffuserButtonTapped(ui::Button&) {
    // LATER(diffuser notice): shows the diffuser tooltip.
}

void MainViewController::onboardingSkipButtonTapped(ui::Button&) {
    // LATER(walkthrough)
}

void MainViewController::onboardingActionButtonTapped(ui::Button&) {
    // LATER(walkthrough)
}

void MainViewController::handleTouchesDisabled() {
    const bool disabled = TouchControlService::shared().isTouchesDisabled();
    view()->setUserInteractionEnabled(!disabled);
    updateTouchesDisabledOverlay(disabled);
}

void MainViewController::updateTouchesDisabledOverlay(bool disabled) {
    for (const auto& part : {underWaterTopTop.get(), underWaterBottomBottom.get()}) part->setHidden(!disabled);
    underWaterTopGradient->setHidden(!disabled);
    underWaterBottomGradient->setHidden(!disabled);
    underWaterTopLabel->setHidden(!disabled);
    underWaterBottomLabel->setHidden(!disabled);
}

}  // namespace vantelo
