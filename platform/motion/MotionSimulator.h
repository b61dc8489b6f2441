#pragma once
// What the motion sensors would measure. There are none on a Linux machine, so device motion is
// unavailable until a test or the host makes it available and scripts the attitude: a list of
// samples, each taking effect at a time of the main run loop (s) and holding until the next.
// Shared, so every motion manager reads the same device; reset between tests.
// Main thread only.
#include <vector>

#include "platform/motion/Attitude.h"

namespace motion {

class MotionSimulator {
public:
    struct Sample {
        double time = 0;  // s, run-loop time from which the attitude holds
        Attitude attitude;
    };

    static MotionSimulator& shared();

    MotionSimulator() = default;
    MotionSimulator(const MotionSimulator&) = delete;
    MotionSimulator& operator=(const MotionSimulator&) = delete;

    void setDeviceMotionAvailable(bool available) { available_ = available; }
    bool isDeviceMotionAvailable() const { return available_; }

    // Replaces the script; samples are taken in order of time.
    void setScript(std::vector<Sample> samples);
    // Holds `attitude` from now on (a one-sample script).
    void setAttitude(const Attitude& attitude);
    // The attitude at run-loop time `time`; none before the first sample.
    const Attitude* attitudeAt(double time) const;

private:
    bool available_ = false;
    std::vector<Sample> samples_;
};

}  // namespace motion
