#include "platform/av/StillFrameSource.h"

namespace av {

StillFrameSource::StillFrameSource(const cv::Mat& image, FrameValues values, double frameRate, nlohmann::json exif)
    : FrameSource(frameRate) {
    frame_.luma = std::make_shared<const cv::Mat>(toFrameImage(image));
    frame_.values = values;
    frame_.attachments = attachmentsWithExif(exif);
}

std::optional<Frame> StillFrameSource::frameAt(foundation::Nanoseconds) { return frame_; }

}  // namespace av
