#pragma once
// One frame as a frame source gives it: the grey luma image (640 × 480, 8-bit), the exposure
// values the device reports with it and the attachments of its sample buffer.
#include <cstddef>
#include <memory>

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "platform/av/FrameValues.h"

namespace av {

struct Frame {
    // nullptr: the sample buffer carries no image buffer.
    std::shared_ptr<const cv::Mat> luma;
    FrameValues values;
    // The sample buffer's attachments (an object; "{Exif}" holds the EXIF dictionary).
    nlohmann::json attachments = nlohmann::json::object();
    // Bytes per row of the pixel buffer's luma plane; 0 for the padded default.
    std::size_t lumaBytesPerRow = 0;
};

}  // namespace av
