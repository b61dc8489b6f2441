#pragma once
// A range of frame rates a device format supports, with the matching frame durations as exact
// media times (the shortest duration belongs to the highest rate).
#include "platform/av/Time.h"

namespace av {

class FrameRateRange {
public:
    // Rates in frames per second, 0 < min ≤ max; each duration is 1 / rate, exact for whole rates
    // (30 → 1/30 s) and to the microsecond otherwise.
    FrameRateRange(double minFrameRate, double maxFrameRate);

    double minFrameRate() const { return minFrameRate_; }
    double maxFrameRate() const { return maxFrameRate_; }
    Time minFrameDuration() const { return minFrameDuration_; }
    Time maxFrameDuration() const { return maxFrameDuration_; }

private:
    double minFrameRate_;
    double maxFrameRate_;
    Time minFrameDuration_;
    Time maxFrameDuration_;
};

}  // namespace av
