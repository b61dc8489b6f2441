/*
 * Builds one frame at construction and returns a copy of it from every frameAt call, whatever the
 * scene time; the copies all share the same luma image.
 */
#include "platform/av/StillFrameSource.h"

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

namespace av {

StillFrameSource::StillFrameSource(const cv::Mat& image, FrameValues values, double frameRate, nlohmann::json exif)
    : FrameSource(frameRate) {
    frame_.luma = std::make_shared<const cv::Mat>(toFrameImage(image));
    frame_.values = values;
    frame_.attachments = sharedAttachmentsWithExif(exif);
}

std::optional<Frame> StillFrameSource::frameAt(foundation::Nanoseconds) { return frame_; }

}  // namespace av
