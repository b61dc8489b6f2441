/*
 * Holds the shared scripted attitude timeline: setScript sorts the samples by time, setAttitude
 * makes a one-sample script starting now, and attitudeAt scans for the last sample not after the
 * time asked.
 */
#include "platform/motion/MotionSimulator.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"

namespace motion {

MotionSimulator& MotionSimulator::shared() {
    static foundation::SharedInstance<MotionSimulator> instance([] { return std::make_shared<MotionSimulator>(); });
    return instance.get();
}

void MotionSimulator::setScript(std::vector<Sample> samples) {
    // The stable sort keeps samples with equal times in their given order, so the later one of
    // them is what attitudeAt returns.
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.time < b.time; });
    samples_ = std::move(samples);
}

void MotionSimulator::setAttitude(const Attitude& attitude) {
    setScript({{foundation::RunLoop::main().nowSeconds(), attitude}});
}

// The result points into samples_, so it is only valid until the next setScript or setAttitude.
const Attitude* MotionSimulator::attitudeAt(double time) const {
    const Attitude* current = nullptr;
    for (const auto& sample : samples_) {
        if (sample.time > time) break;
        current = &sample.attitude;
    }
    return current;
}

}  // namespace motion
