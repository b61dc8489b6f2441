/*
 * Lets the user drag crosshairs onto the front camera and stores where they end up. viewDidLoad
 * picks the start from the stored position, else the built-in default, else leaves it to
 * placeFallbackStart, which runs on every layout until the crosshairs are moved. drawCrosshairs
 * replaces the overlay whenever a start is set or reset. applyPosition stores the overlay's
 * unscaled center and closes the screen; only when that center differs from the start does it
 * track, upload and log it. crosshairsStartPosition is the shared reference for both the fallback
 * placement and the unchanged test.
 */
#include "vantelo/diffuser/AdjustCrosshairsViewController.h"

#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreUserDefaults.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/FirebaseService.h"
#include "vantelo/services/Util.h"

namespace vantelo {
namespace {

// The spacing is applied after the title is set, so it works on the new text.
void setSpacedButtonTitle(ui::Button& button, const std::string& text) {
    button.setTitle(text, ui::ControlState::normal);
    applyLetterSpacing(button);
}

}  // namespace

void AdjustCrosshairsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    titleLabel->setText(foundation::localized("adjust_crosshairs.heading.label"));
    textLabel->setText(foundation::formatString(foundation::localized("adjust_crosshairs.upper_paragraph.label"),
                                                {foundation::localized("generic.apply.button")}));
    setSpacedButtonTitle(*whichOneIsTheFrontCameraButton,
                   " " + foundation::localized("ios.adjust_crosshairs.which_one_is_the_camera.button"));
    setSpacedButtonTitle(*doneButton, foundation::localized("generic.apply.button"));
    setSpacedButtonTitle(*resetButton, foundation::localized("ios.generic.reset.button"));
    resetButton->layer().setBorderColor(ui::Color::named("color-text-button-secondary_light"));

    // builtIn is also used below to decide whether Reset is shown, since Reset has nothing to
    // return to without it.
    const auto builtIn = CameraPosition::defaultFrontCameraPositionOnScreen();
    auto start = CameraPosition::storedFrontCameraPosition(*Core::shared().coreUserDefaults);
    // A stored position wins over the built-in one; if both are absent, start stays empty.
    if (!start) start = builtIn;
    // Without either, the start lies below the safe area's top, which the view has only once it
    // is in its window: it is placed when the view lays out.
    placesFallbackStart = !start;
    // The start is kept so that applyPosition can later tell whether the user moved the
    // crosshairs.
    if (start) {
        crosshairsStartPosition = start;
        drawCrosshairs(*start);
    }
    resetButton->setHidden(!builtIn);

    video_->setUp("accessory_placement_drag_crosshairs", *videoView);
    AnalyticsService::shared().track(AnalyticsService::EVENT_ADJUST_CROSSHAIRS_DISPLAYED);
}

void AdjustCrosshairsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Runs before the video lays out; does nothing once placesFallbackStart is cleared.
    placeFallbackStart();
    video_->layout(*videoView);
}

void AdjustCrosshairsViewController::placeFallbackStart() {
    if (!placesFallbackStart) return;
    if (crosshairsOverlay && crosshairsStartPosition) {
        // A finger on the crosshairs keeps them where it put them, from then on.
        if (crosshairsOverlay->isDragging || crosshairsOverlay->unscaledCrosshairsCenter() != *crosshairsStartPosition) {
            // Clearing the flag ends fallback placement for good, so later layouts leave the
            // crosshairs where the finger put them.
            placesFallbackStart = false;
            return;
        }
    }
    // Centered horizontally and FALLBACK_TOP_DISTANCE below the safe area's top: with a 47-point
    // top inset, that is y = 137.
    const ui::Point start{view()->bounds().midX(), view()->safeAreaInsets().top + FALLBACK_TOP_DISTANCE};
    // A layout that leaves the bounds and insets unchanged returns here and keeps the existing
    // overlay instead of redrawing it.
    if (crosshairsStartPosition == start) return;
    crosshairsStartPosition = start;
    drawCrosshairs(start);
}

void AdjustCrosshairsViewController::closeButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void AdjustCrosshairsViewController::doneButtonTapped(ui::Button&) { applyPosition(); }

void AdjustCrosshairsViewController::resetButtonTapped(ui::Button&) { resetPosition(); }

void AdjustCrosshairsViewController::whichOneIsTheFrontCameraTapped(ui::Button&) {
    Util::openBrandSite("/diffuser/support/", "adjust-crosshairs-screen", "#front-camera");
}

void AdjustCrosshairsViewController::resetPosition() {
    const auto builtIn = CameraPosition::defaultFrontCameraPositionOnScreen();
    if (!builtIn) return;  // the button is hidden then
    drawCrosshairs(*builtIn);
}

void AdjustCrosshairsViewController::drawCrosshairs(ui::Point point) {
    // Only one overlay exists at a time: the old one is removed before a new one is made at the
    // given point, so any drag on the old one is discarded.
    if (crosshairsOverlay) crosshairsOverlay->removeFromSuperview();
    crosshairsOverlay = AccessoryPlacementCrosshairsOverlay::make(ui::Color::named("color-orange"), true, false,
                                                                  view()->bounds(), point);
    crosshairsOverlayView->addSubview(crosshairsOverlay);
}

void AdjustCrosshairsViewController::applyPosition() {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // With no overlay there is nothing to store, so the screen just closes.
    if (!crosshairsOverlay) {
        dismiss(true);
        return;
    }
    // This unscaled center is the value that gets stored and compared with the start.
    const ui::Point position = crosshairsOverlay->unscaledCrosshairsCenter();
    // Stored before closing: the placement screen below reads it as it comes back.
    Core::shared().coreUserDefaults->setCameraPosition(position);
    dismiss(true);
    // A position within the tolerance of the start on both axes counts as untouched, so nothing is
    // tracked, uploaded or logged; with no start, every apply is reported.
    if (crosshairsStartPosition && std::abs(position.x - crosshairsStartPosition->x) <= UNCHANGED_TOLERANCE &&
        std::abs(position.y - crosshairsStartPosition->y) <= UNCHANGED_TOLERANCE) {
        return;
    }
    // Only a moved position reaches analytics, the upload and the log.
    AnalyticsService::shared().track(AnalyticsService::EVENT_CAMERA_POSITION_SET);
    FirebaseService::uploadCameraPosition(position.x, position.y);
    foundation::log("📸 Camera Position: CGPoint(x: " + foundation::describe(position.x) +
                    ", y: " + foundation::describe(position.y) + ")");
}

}  // namespace vantelo
