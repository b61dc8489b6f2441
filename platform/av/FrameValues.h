#pragma once
// The exposure values a camera reports with a frame: they are what the device's lensAperture,
// exposureDuration, ISO, exposureTargetOffset and grayWorldDeviceWhiteBalanceGains read while
// that frame is delivered. Values pass through as given: zero, NaN and infinite values are not
// checked here (the engine decides what they mean).
#include "platform/av/Time.h"
#include "platform/av/WhiteBalanceGains.h"

namespace av {

struct FrameValues {
    float lensAperture = 2.2f;             // f-number
    Time exposureDuration{1, 100};         // s
    float ISO = 100.0f;
    float exposureTargetOffset = 0.0f;     // EV
    WhiteBalanceGains whiteBalanceGains{1.78f, 1.0f, 1.98f};  // grey-world gains, here ~5000 K

    // Exposure time in seconds, kept in nanoseconds (NaN gives an invalid time, whose seconds
    // read back as NaN; ±∞ stay infinite).
    static FrameValues make(float aperture, double exposureSeconds, float iso, float targetOffset,
                            WhiteBalanceGains gains) {
        return {aperture, Time::fromSeconds(exposureSeconds, 1'000'000'000), iso, targetOffset, gains};
    }

    friend bool operator==(const FrameValues&, const FrameValues&) = default;
};

}  // namespace av
