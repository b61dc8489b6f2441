#pragma once
// Device-motion updates, read by polling as the application does: start the updates, then read
// `deviceMotion()` whenever needed. The values come from the MotionSimulator at the run loop's
// current time. Main thread only.
#include <optional>

#include "platform/motion/Attitude.h"

namespace motion {

class MotionManager {
public:
    MotionManager() = default;
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isDeviceMotionAvailable() const;
    bool isDeviceMotionActive() const { return active_; }
    double deviceMotionUpdateInterval() const { return updateInterval_; }  // s
    void setDeviceMotionUpdateInterval(double seconds);

    // Does nothing when device motion is unavailable.
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { active_ = false; }

    // The latest device motion while updates run; none before the first measurement and after
    // the updates stop.
    std::optional<DeviceMotion> deviceMotion() const;

private:
    bool active_ = false;
    double updateInterval_ = 0.01;  // s
};

}  // namespace motion
