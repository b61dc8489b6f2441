#pragma once
// Where the front camera of the device model sits, for the accessory diffuser that clips over it.
// Positions are points of the main screen's fixed (portrait) coordinate space at the standard
// display setting; a negative y lies above the display, on the bezel.
#include <optional>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace vantelo {

class CoreUserDefaults;

namespace CameraPosition {

// The built-in position of the current model, when the catalogue identifies it as a known model
// that has one (a simulator or an unidentified device has none).
std::optional<ui::Point> defaultFrontCameraPosition();
// The built-in position of the model with this display name, whether or not it is the current one.
std::optional<ui::Point> defaultFrontCameraPosition(std::string_view displayName);

// `defaultFrontCameraPosition` converted into the main screen's current coordinate space.
std::optional<ui::Point> defaultFrontCameraPositionOnScreen();

// `millimetres` on the current model's display in points of the standard display setting: the
// model's density from the catalogue (460 pixels per inch when it has none) over the main
// screen's scale.
double pointsForMillimetres(double millimetres);

// The position the user stored (screen coordinates), when it is usable: it lies on the screen, or
// within the 2 mm around the built-in position that the crosshairs may reach on the bezel. A
// position elsewhere (a damaged or foreign setting) is ignored with a log line, so callers fall
// back to the built-in position.
std::optional<ui::Point> storedFrontCameraPosition(CoreUserDefaults& defaults);

}  // namespace CameraPosition

}  // namespace vantelo
