/*
 * Runs the start of a calibration. viewDidLoad fills the texts and puts a seven-tap recognizer on
 * the heading that toggles the persisted developer-mode setting. The developer row is shown only
 * while that setting is on. On its first appearance the screen presents the information screen
 * modally and names itself as that screen's dismiss delegate. Choosing a row presents the
 * calibration screen with the chosen type, and this controller becomes both its dismiss delegate
 * and its blackout delegate. Through these the calibration screen can close this one and darken it
 * with the full-screen overlay.
 */
#include "vantelo/calibration/CalibrationReferenceViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/foundation/WeakFrom.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/calibration/CalibrationViewController.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {

void CalibrationReferenceViewController::styleHowToView(ui::View& view) {
    auto& layer = view.layer();
    // Only the two top corners are rounded, since the panel sits on the bottom edge. The shadow
    // has no offset, so it spreads evenly all around.
    layer.setCornerRadius(10);
    layer.setMaskedCorners(ui::CornerMask::minXMinY | ui::CornerMask::maxXMinY);
    layer.setShadowColor(ui::Color::blackColor());
    layer.setShadowRadius(30);
    layer.setShadowOffset(ui::Size{0, 0});
    layer.setShadowOpacity(0.1);
}

void CalibrationReferenceViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    calibrationReferenceLabel->setText(foundation::localized("calibration.flow.reference.heading"));
    calibrationReferenceTextLabel->setText(foundation::localized("calibration.flow.reference.text"));
    calibrationReferenceLightOutputLabel->setText(foundation::localized("calibration.flow.reference.chart"));
    calibrationReferenceMeterLabel->setText(foundation::localized("calibration.flow.reference.meter"));
    calibrationReferenceNeedHelpLabel->setText(foundation::localized("calibration.flow.reference.need_help"));
    howToButton->setTitle(foundation::localized("calibration.flow.howto.button"), ui::ControlState::normal);
    applyLetterSpacing(*howToButton);

    auto self = foundation::sharedFrom(this);
    auto sevenTaps = std::make_shared<ui::TapGestureRecognizer>();
    sevenTaps->setNumberOfTapsRequired(DEVELOPER_TAPS);
    sevenTaps->addTarget(self, &CalibrationReferenceViewController::toggleDeveloperModeWorkflow);
    // Interaction is switched on so the heading passes its taps to the recognizer.
    calibrationReferenceLabel->setUserInteractionEnabled(true);
    calibrationReferenceLabel->addGestureRecognizer(sevenTaps);

    // The setting is read on each load, so the developer row keeps the state last toggled in an
    // earlier opening.
    developerModeWorkflowView->setHidden(!foundation::UserDefaults::standard().boolValue(SettingsKey::developerMode));
    AnalyticsService::shared().track(AnalyticsService::EVENT_USER_CALIBRATION_DISPLAYED);
}

void CalibrationReferenceViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // viewDidAppear runs again when a screen presented over this one closes. Clearing the flag
    // before presenting limits the information screen to the first appearance.
    if (!mustShowFactoryCalibration) return;
    mustShowFactoryCalibration = false;
    presentInfoScreen();
}

void CalibrationReferenceViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    Util::addShadow(lightCalibrationWorkflowView);
    Util::addShadow(meterCalibrationWorkflowView);
}

void CalibrationReferenceViewController::presentInfoScreen() {
    auto info = storyboard()->instantiate<CalibrationInfoViewController>("CalibrationInfoViewController");
    // The information screen cannot be swiped away, so it closes only through its close or got-it
    // buttons.
    info->setModalInPresentation(true);
    info->dismissViewControllerDelegate = foundation::sharedFrom(this);
    presentModally(*this, info);
}

void CalibrationReferenceViewController::lightCalibrationWorkflowTapped() { openCalibration(CalibrationType::CHART); }

void CalibrationReferenceViewController::meterCalibrationWorkflowTapped() { openCalibration(CalibrationType::METER); }

void CalibrationReferenceViewController::openCalibration(CalibrationType type) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::light).impactOccurred();
    auto calibration = storyboard()->instantiate<CalibrationViewController>("CalibrationViewController");
    // If no calibration scene is built, the tap does nothing beyond the haptic.
    if (!calibration) return;
    auto self = foundation::sharedFrom(this);
    calibration->calibrationType = type;
    calibration->dismissViewControllerDelegate = std::static_pointer_cast<DismissViewControllerDelegate>(self);
    calibration->blackoutViewDelegate = std::static_pointer_cast<BlackoutViewDelegate>(self);
    presentModally(*this, calibration);
}

void CalibrationReferenceViewController::howToButtonTapped(ui::Button&) {
    auto guide = ui::Storyboard::named("Main")->instantiate<ModalWebviewViewController>("ModalWebviewViewController");
    guide->initialGuide = Guide::CALIBRATE_VANTELO;
    presentModally(*this, guide);
}

void CalibrationReferenceViewController::developerCalibrationWorkflowTapped() { presentDeveloperScreen(*this); }

void CalibrationReferenceViewController::dismissButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void CalibrationReferenceViewController::toggleDeveloperModeWorkflow() {
    auto& defaults = foundation::UserDefaults::standard();
    // For example, with the setting off, seven taps store true and show the developer row; seven
    // more store false and hide it.
    const bool enabled = !defaults.boolValue(SettingsKey::developerMode);
    defaults.setBool(SettingsKey::developerMode, enabled);
    developerModeWorkflowView->setHidden(!enabled);
    // The rows below it and the how-to panel take its room, or give it back.
    if (auto column = developerModeWorkflowView->superview()) column->setNeedsLayout();
}

// Called by the information screen's close button. The calibration screen holds this controller as
// its dismiss delegate as well.
void CalibrationReferenceViewController::dismissViewController() { dismiss(true); }

void CalibrationReferenceViewController::showBlackout() {
    // Alpha 1 turns the full-screen overlay black; hideBlackout returns it to invisible. Layout
    // runs at once after each change.
    blackoutViewOverlay->setAlpha(1);
    view()->layoutIfNeeded();
}

void CalibrationReferenceViewController::hideBlackout() {
    blackoutViewOverlay->setAlpha(0);
    view()->layoutIfNeeded();
}

}  // namespace vantelo
