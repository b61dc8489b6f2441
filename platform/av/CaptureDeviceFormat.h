#pragma once
// One format a capture device can run in: video size, frame-rate ranges, ISO and exposure
// limits, field of view and the largest still image. Immutable once made; a device lists its
// formats and has one active.
#include <vector>

#include "platform/av/FrameRateRange.h"
#include "platform/av/Time.h"
#include "platform/av/VideoDimensions.h"

namespace av {

class CaptureDeviceFormat {
public:
    struct Description {
        VideoDimensions dimensions{640, 480};
        std::vector<FrameRateRange> frameRateRanges;
        float minISO = 0;
        float maxISO = 0;
        Time minExposureDuration;
        Time maxExposureDuration;
        float videoFieldOfView = 0;  // degrees
        VideoDimensions highResolutionStillImageDimensions;
    };

    explicit CaptureDeviceFormat(Description description) : d_(std::move(description)) {}

    VideoDimensions dimensions() const { return d_.dimensions; }
    const std::vector<FrameRateRange>& videoSupportedFrameRateRanges() const { return d_.frameRateRanges; }
    float minISO() const { return d_.minISO; }
    float maxISO() const { return d_.maxISO; }
    Time minExposureDuration() const { return d_.minExposureDuration; }
    Time maxExposureDuration() const { return d_.maxExposureDuration; }
    float videoFieldOfView() const { return d_.videoFieldOfView; }
    VideoDimensions highResolutionStillImageDimensions() const { return d_.highResolutionStillImageDimensions; }

private:
    Description d_;
};

}  // namespace av
