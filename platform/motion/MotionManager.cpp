/*
 * Reads device motion by polling the shared MotionSimulator at the main run loop's current time;
 * starting marks the manager active only while the simulator reports motion available, and each
 * read checks availability again.
 */
#include "platform/motion/MotionManager.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/motion/MotionSimulator.h"

namespace motion {

bool MotionManager::isDeviceMotionAvailable() const { return MotionSimulator::shared().isDeviceMotionAvailable(); }

void MotionManager::setDeviceMotionUpdateInterval(double seconds) {
    // NaN, infinite, zero or negative intervals are ignored, so the last valid interval stays in
    // place.
    if (std::isfinite(seconds) && seconds > 0) updateInterval_ = seconds;
}

void MotionManager::startDeviceMotionUpdates() {
    if (isDeviceMotionAvailable()) active_ = true;
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const {
    if (!active_ || !isDeviceMotionAvailable()) return std::nullopt;
    const Attitude* attitude = MotionSimulator::shared().attitudeAt(foundation::RunLoop::main().nowSeconds());
    if (!attitude) return std::nullopt;
    return DeviceMotion{*attitude};
}

}  // namespace motion
