#pragma once
// The names of the notifications by which the parts of the application tell each other about
// changes. Each is defined here once and used by name everywhere; a notification carries nothing
// but its tick counter (the engine's three) or, for "ShowMeasurementInformation", the optional
// texts "title" and "text": observers read the state they need from its owner.
#include <array>
#include <string>

namespace vantelo {

namespace NotificationName {
// On `Core`'s own centre, with the tick counter as object.
inline const std::string coreUpdated25Fps = "CoreUpdated25Fps";
inline const std::string coreUpdated5Fps = "CoreUpdated5Fps";
inline const std::string coreUpdatedCustomFps = "CoreUpdatedCustomFps";
// On the default centre.
inline const std::string diffuserTypeChanged = "DiffuserTypeChanged";
inline const std::string cameraPositionChanged = "CameraPositionChanged";
inline const std::string cameraAccessStateKnown = "CameraAccessStateKnown";
inline const std::string userCalibrationChanged = "UserCalibrationChanged";
inline const std::string showMeasurementInformation = "ShowMeasurementInformation";
inline const std::string connectStateChanged = "ConnectStateChanged";
inline const std::string touchesDisabled = "TouchesDisabled";
}  // namespace NotificationName

// `Core`'s three update names in the order a resuming screen posts them.
inline const std::array<std::string, 3> coreUpdateNotificationNames{
    NotificationName::coreUpdated25Fps,
    NotificationName::coreUpdated5Fps,
    NotificationName::coreUpdatedCustomFps,
};

}  // namespace vantelo
