/*
 * Reads the device attitude from its MotionManager and shifts a screen point by the roll and pitch
 * times rangeMultiplier. start and stop switch the sensor updates on and off. positionOffset can
 * be called at any time and gives the point unchanged while there is no motion reading.
 */
#include "vantelo/services/MotionService.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/SharedInstance.h"

namespace vantelo {
namespace {
// A NaN reading from the sensor counts as level rather than moving the indicator off screen.
double clampedAngle(double radians) { return std::isnan(radians) ? 0 : std::clamp(radians, -1.0, 1.0); }
}  // namespace

MotionService& MotionService::shared() {
    static foundation::SharedInstance<MotionService> instance([] { return std::make_shared<MotionService>(); });
    return instance.get();
}

void MotionService::start() {
    // Without motion hardware nothing starts, and rangeMultiplier is left as it is.
    if (!motionManager.isDeviceMotionAvailable()) return;
    // Reset on every start, undoing any change made to the field since.
    rangeMultiplier = 70;
    motionManager.startDeviceMotionUpdates();
}

void MotionService::stop() {
    if (motionManager.isDeviceMotionActive()) motionManager.stopDeviceMotionUpdates();
}

ui::Point MotionService::positionOffset(ui::Point point) const {
    double roll = 0;   // rad
    double pitch = 0;  // rad
    if (auto motion = motionManager.deviceMotion()) {
        roll = clampedAngle(motion->attitude.roll);
        pitch = clampedAngle(motion->attitude.pitch);
    }
    // Example: x 100 with roll 0.5 rad gives 100 − 0.5 × 70 = 65; a roll of 2 rad is clamped to 1
    // and gives 30.
    return ui::Point{point.x - roll * rangeMultiplier, point.y - pitch * rangeMultiplier};
}

}  // namespace vantelo
