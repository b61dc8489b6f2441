#pragma once
// Image files for tests to read back: PNG or JPEG by the file's extension.
#include <filesystem>

#include <opencv2/core.hpp>

#include "platform/foundation/Paths.h"
#include "platform/ui/ImageCodec.h"

namespace vantelo::test {

inline bool writeImageFile(const std::filesystem::path& file, const cv::Mat& image) {
    const bool jpeg = file.extension() == ".jpg" || file.extension() == ".jpeg";
    return foundation::writeFileAtomically(file, jpeg ? ui::encodeJpeg(image) : ui::encodePng(image));
}

}  // namespace vantelo::test
