#pragma once
// The device's orientation in space, in radians: roll about the long axis, pitch about the short
// axis, yaw about the vertical.
namespace motion {

struct Attitude {
    double roll = 0;   // rad
    double pitch = 0;  // rad
    double yaw = 0;    // rad
    bool operator==(const Attitude&) const = default;
};

struct DeviceMotion {
    Attitude attitude;
    bool operator==(const DeviceMotion&) const = default;
};

}  // namespace motion
