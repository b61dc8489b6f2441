#pragma once
// One frame as a frame source gives it: the grey luma image (640 × 480, 8-bit), the exposure
// values the device reports with it and the attachments of its sample buffer.
#include <cstddef>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/av/FrameValues.h"

namespace cv {
class Mat;
}

namespace av {

struct Frame {
    // nullptr: the sample buffer carries no image buffer.
    std::shared_ptr<const cv::Mat> luma;
    FrameValues values;
    // The sample buffer's attachments (an object; "{Exif}" holds the EXIF dictionary); nullptr for
    // none. Shared, so that a frame delivered again and again is not copied with them.
    std::shared_ptr<const nlohmann::json> attachments;
    // Bytes per row of the pixel buffer's luma plane; 0 for the padded default.
    std::size_t lumaBytesPerRow = 0;
};

}  // namespace av
