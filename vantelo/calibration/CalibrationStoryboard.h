#pragma once
// The "Calibration" storyboard: the reference screen and the information screen. Each scene builds
// its view tree in code for the screen it is shown on, connects the outlets and the actions, and
// applies the styling that comes with the outlets.

namespace vantelo {

void registerCalibrationStoryboard();

}  // namespace vantelo
