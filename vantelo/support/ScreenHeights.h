#pragma once
// The one rule by which a screen changes its layout with the size of the display: the full height
// of the main screen's bounds in points (portrait, status bar and home indicator included),
// compared with one of three heights. Each height is fixed by what the screens do with it; a
// screen never picks a height of its own.
namespace vantelo {

// Below it a screen is short (the 4-inch phones): letters are not spaced, modal screens take the
// whole screen, the main screen's pages and the settings' support row are compact, the
// calibration hides its not-diffused label.
inline constexpr double kShortScreenHeight = 600;  // points
// From it on (the 5.5-inch phones and larger) the main screen spaces its diffuser button widely,
// the diffuser-required picture keeps its place, the calibration shows its low-light label and
// spaces its warnings by 16.
inline constexpr double kRoomyScreenHeight = 700;  // points
// From it on (the phones without a home button, the iPads) the calibration spaces its warnings by
// 32, and the main screen keeps its page indicator above the diffuser notice.
inline constexpr double kTallScreenHeight = 750;  // points

// The main screen's full height, the measure the heights above are compared with.
double screenHeight();
// Whether the main screen is at least `height` high.
inline bool screenIsAtLeast(double height) { return screenHeight() >= height; }

}  // namespace vantelo
