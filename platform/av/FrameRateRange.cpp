/*
 * Builds a frame-rate range, rejecting bad rates and deriving the shortest frame duration from the
 * highest rate and the longest from the lowest.
 */
#include "platform/av/FrameRateRange.h"

#include <cmath>
#include <stdexcept>

namespace av {
namespace {

Time durationOf(double rate) {
    // A whole rate that fits an int32 gives an exact 1/rate time (30 → Time(1, 30)); any other
    // rate, such as 29.97, rounds 1/rate on a microsecond timescale.
    if (rate == std::floor(rate) && rate <= 2147483647.0) return Time(1, static_cast<std::int32_t>(rate));
    return Time::fromSeconds(1.0 / rate, 1'000'000);
}

}  // namespace

FrameRateRange::FrameRateRange(double minFrameRate, double maxFrameRate)
    : minFrameRate_(minFrameRate), maxFrameRate_(maxFrameRate) {
    // Written as a negation so that a NaN rate, for which every comparison is false, is rejected
    // too.
    if (!(std::isfinite(minFrameRate) && std::isfinite(maxFrameRate) && minFrameRate > 0 &&
          minFrameRate <= maxFrameRate)) {
        throw std::invalid_argument("a frame-rate range needs 0 < min <= max");
    }
    minFrameDuration_ = durationOf(maxFrameRate);
    maxFrameDuration_ = durationOf(minFrameRate);
}

}  // namespace av
