#pragma once
#include "platform/motion/MotionManager.h"
#include "platform/ui/Geometry.h"

namespace vantelo {

// Turns the device's tilt into an offset of the main screen's position indicator: at most
// `rangeMultiplier` points from its rest position on each axis. Main thread only.
class MotionService {
public:
    static MotionService& shared();

    MotionService() = default;
    MotionService(const MotionService&) = delete;
    MotionService& operator=(const MotionService&) = delete;

    void start();
    void stop();
    // (x - roll * 70, y - pitch * 70) with roll and pitch (rad) clamped to -1…1; the point
    // itself while there is no device motion.
    ui::Point positionOffset(ui::Point point) const;

    motion::MotionManager motionManager;
    double rangeMultiplier = 70;  // points per radian
};

}  // namespace vantelo
