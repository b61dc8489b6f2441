/*
 * Shows the help screen for placing the diffuser accessory: a light or dark looping video, two
 * paragraphs of text and, when a front camera position is known, orange crosshairs drawn at that
 * position. Each time the screen appears, viewWillAppear picks between the known and unknown
 * layouts. When a button is tapped, primaryAction and confirmAdjust check again and either dismiss
 * the screen or open the full-screen crosshair adjustment screen. The HelpVideo member is set up
 * on load and on a light/dark change, and it is laid out on every layout pass.
 */
#include "vantelo/diffuser/PlaceAccessoryViewController.h"

#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/main/AccessoryPlacementCrosshairsOverlay.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Sets the localized title for the normal state and then applies the letter spacing, so every
// button title set here goes through this one path.
void setSpacedPlaceAccessoryTitle(ui::Button& button, const std::string& key) {
    button.setTitle(foundation::localized(key), ui::ControlState::normal);
    applyLetterSpacing(button);
}

// Joins the shared upper paragraph and the chosen lower one with a blank line between them:
// "upper" and "lower" give "upper\n\nlower".
std::string paragraphs(const std::string& lowerKey) {
    return foundation::localized("place_accessory.upper_paragraph.label") + "\n\n" + foundation::localized(lowerKey);
}

}  // namespace

void PlaceAccessoryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setUpVideo();
    colourSecondaryButtonBorder();
    titleLabel->setText(foundation::localized("place_accessory.heading.label"));
    setSpacedPlaceAccessoryTitle(*secondaryButton, "place_accessory.adjust_crosshairs.button");
    // This runs on every load, so the event is tracked and the help is marked as seen each time
    // the screen is created, not only the first time.
    AnalyticsService::shared().track(AnalyticsService::EVENT_ACCESSORY_PLACEMENT_HELP_DISPLAYED);
    foundation::UserDefaults::standard().setBool(SettingsKey::accessoryPlacementHelpSeen, true);
}

void PlaceAccessoryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    foundation::NotificationCenter::defaultCenter().post(NotificationName::cameraPositionChanged);

    // Both positions are read afresh and the overlay is rebuilt on every appearance, so a position
    // stored on the adjust screen shows when this screen appears again.
    const auto builtIn = CameraPosition::defaultFrontCameraPositionOnScreen();
    const auto stored = CameraPosition::storedFrontCameraPosition(*Core::shared().coreUserDefaults);
    // Iterates over a copy of the subview list because removing a view changes that list; clearing
    // first keeps at most one crosshairs overlay.
    for (const auto& old : std::vector(crosshairsOverlayView->subviews())) old->removeFromSuperview();
    // With neither a built-in nor a stored position there are no crosshairs, the secondary button
    // is hidden and the primary button leads to adjusting.
    if (!builtIn && !stored) {
        secondaryButton->setHidden(true);
        setSpacedPlaceAccessoryTitle(*primaryButton, "place_accessory.adjust_crosshairs.button");
        textLabel->setText(paragraphs("place_accessory.lower_paragraph.unknown.label"));
        return;
    }
    secondaryButton->setHidden(false);
    // A stored position takes precedence over the built-in one.
    crosshairsOverlayView->addSubview(AccessoryPlacementCrosshairsOverlay::make(
        ui::Color::named("color-orange"), false, false, ui::Screen::main().bounds(), stored ? *stored : *builtIn));
    setSpacedPlaceAccessoryTitle(*primaryButton, "generic.done.button");
    textLabel->setText(paragraphs("place_accessory.lower_paragraph.known.label"));
}

void PlaceAccessoryViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    video_->layout(*videoView);
}

void PlaceAccessoryViewController::traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    ui::ViewController::traitCollectionDidChange(previous);
    if (!isViewLoaded()) return;
    // Only a change of the light/dark style matters here; with no previous collection, the style
    // counts as changed.
    if (previous && previous->userInterfaceStyle == traitCollection().userInterfaceStyle) return;
    // The border colour is applied again here because it was set on the layer only once, in
    // viewDidLoad.
    colourSecondaryButtonBorder();
    setUpVideo();
}

void PlaceAccessoryViewController::setUpVideo() {
    // Any style other than light, unspecified included, picks the dark video.
    const bool light = traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::light;
    video_->setUp(std::string("accessory_placement_") + (light ? "light" : "dark"), *videoView);
}

void PlaceAccessoryViewController::colourSecondaryButtonBorder() {
    secondaryButton->layer().setBorderColor(ui::Color::named("color-text-button-secondary"));
}

void PlaceAccessoryViewController::closeButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void PlaceAccessoryViewController::primaryButtonTapped(ui::Button&) { primaryAction(); }

void PlaceAccessoryViewController::secondaryButtonTapped(ui::Button&) { confirmAdjust(); }

void PlaceAccessoryViewController::primaryAction() {
    // Repeats the check from viewWillAppear, but with defaultFrontCameraPosition; with no position
    // known, the primary button opens the adjustment screen, and otherwise it closes this screen
    // with a haptic tap.
    if (!CameraPosition::defaultFrontCameraPosition() &&
        !CameraPosition::storedFrontCameraPosition(*Core::shared().coreUserDefaults)) {
        presentAdjustCrosshairs();
        return;
    }
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void PlaceAccessoryViewController::confirmAdjust() {
    // Without a built-in default the adjustment screen opens at once; with one, an alert naming
    // the device asks first.
    if (!CameraPosition::defaultFrontCameraPosition()) {
        presentAdjustCrosshairs();
        return;
    }
    auto alert = ui::AlertController::make(
        foundation::localized("generic.alert.title.are_you_sure"),
        foundation::formatString(foundation::localized("ios.place_accessory.alert.text"),
                                 {CalibrationInfoViewController::deviceName()}),
        ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make(foundation::localized("place_accessory.adjust_crosshairs.button"),
                                           ui::AlertAction::Style::destructive,
                                           [weak = foundation::weakFrom(this)](ui::AlertAction&) {
                                               if (auto self = weak.lock()) self->presentAdjustCrosshairs();
                                           }));
    alert->addAction(ui::AlertAction::make(foundation::localized("generic.cancel.button"), ui::AlertAction::Style::cancel));
    present(alert, true);
}

void PlaceAccessoryViewController::presentAdjustCrosshairs() {
    auto adjust = storyboard()->instantiateViewController("AdjustCrosshairsViewController");
    // Shown full screen over this one, and taken from the same storyboard.
    adjust->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    present(adjust, true);
}

}  // namespace vantelo
