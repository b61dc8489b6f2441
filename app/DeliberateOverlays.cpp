/*
 * Holds the one list of views that lie over others on purpose, built once and handed out by
 * reference. Each entry names a view, the views or ui::kEverythingBehind it covers, and why. The
 * tooltip entry also names a button and supplies tooltipTip, which reads a point from the view
 * itself.
 */
#include "app/DeliberateOverlays.h"

#include "vantelo/main/TooltipView.h"

namespace app {
namespace {

// Gives a point only when the view is a vantelo::TooltipView. Any other view passed here gets
// std::nullopt.
std::optional<ui::Point> tooltipTip(const ui::View& view) {
    if (const auto* tooltip = dynamic_cast<const vantelo::TooltipView*>(&view)) return tooltip->tipPoint();
    return std::nullopt;
}

}  // namespace

const std::vector<ui::DeliberateOverlay>& deliberateOverlays() {
    // As a function-local static, the list is built on the first call and that start is
    // thread-safe. Every later caller shares this one vector, which lives until the program ends.
    static const std::vector<ui::DeliberateOverlay> overlays{
        {"tooltipView", {"diffuserTooltipButton"}, "the tooltip opens over the tip of the button it explains", "diffuserTooltipButton",
         &tooltipTip},
        {"infoButtonSprinkle", {"infoButton"}, "the sparkle marks the guides button while the tooltip beside it points at it"},
        {"placementColumnView", {"crosshairsOverlayView"},
         "the heading, text and buttons below the video lie over the lower part of the crosshairs' drag area, which takes "
         "the touches above them"},
        {"onboardingViewTop", {ui::kEverythingBehind}, "the walkthrough's panels darken and block all but the part of the screen being explained"},
        {"onboardingViewBottom", {ui::kEverythingBehind}, "the walkthrough's panels darken and block all but the part of the screen being explained"},
        {"screenDarkenView", {ui::kEverythingBehind}, "the open carousel darkens the screen behind it, which takes no touches until it closes"},
        {"screenDarkenViewMeasurementInfo", {ui::kEverythingBehind},
         "the measurement information darkens the screen behind it, and a tap on it closes the information"},
        {"countdownOverlay", {ui::kEverythingBehind},
         "the calibration's countdown darkens the screen, which takes no touches but the countdown's cancel until it ends"},
        {"measurementInfoView", {ui::kEverythingBehind}, "the measurement information is read over the darkened screen"},
    };
    return overlays;
}

}  // namespace app
