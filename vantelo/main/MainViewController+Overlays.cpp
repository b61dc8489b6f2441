// The main screen's entry points for the walkthrough and for its notices, dialogs and overlays.
// The touch lock is complete here; the others are called from where the screen's life cycle needs
// them and do their work once the walkthrough and the notices are built.
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "vantelo/main/AccessoryPlacementCrosshairsOverlay.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/SettingsKeys.h"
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
    for (const auto& marker : std::vector(crosshairsOverlayView->subviews())) marker->removeFromSuperview();
    const auto builtIn = CameraPosition::defaultFrontCameraPositionOnScreen();
    const auto stored = CameraPosition::storedFrontCameraPosition(*Core::shared().coreUserDefaults);
    if (!builtIn && !stored) return;
    if (Core::shared().diffuser() != Diffuser::ACCESSORY) return;
    if (!foundation::UserDefaults::standard().boolValue(SettingsKey::accessoryPlacementHelpSeen)) return;
    crosshairsOverlayView->addSubview(AccessoryPlacementCrosshairsOverlay::make(
        ui::Color::named("color-orange"), false, true, ui::Screen::main().bounds(), stored ? *stored : *builtIn));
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
