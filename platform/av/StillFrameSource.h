#pragma once
// One image with fixed exposure values, delivered at every frame time.
#include "platform/av/FrameSource.h"

namespace av {

class StillFrameSource final : public FrameSource {
public:
    // `image` is converted with FrameSource::toFrameImage.
    StillFrameSource(const cv::Mat& image, FrameValues values, double frameRate, nlohmann::json exif);

    FrameValues initialValues() const override { return frame_.values; }
    std::optional<Frame> frameAt(foundation::Nanoseconds sceneTime) override;

private:
    Frame frame_;
};

}  // namespace av
