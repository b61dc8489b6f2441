#pragma once
// PNG and JPEG data as OpenCV matrices.
//
// Decoding gives the pixels that OpenCV's own codecs gave for an image read unchanged, to the
// bit: samples in BGR or BGRA order, 16-bit PNG samples kept at 16 bits, a palette or a
// transparent colour expanded (to BGRA when the file has transparency), grey with alpha as
// BGRA, a CMYK JPEG converted to BGR; EXIF orientation is not applied. Only these two formats:
// the resources and frame sequences use nothing else, and a general codec library costs the
// program most of its start-up (it loads a hundred shared libraries).
//
// Any thread.
#include <span>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>

namespace ui {

class ImageCodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image in `bytes`, a whole PNG or JPEG file. Throws ImageCodecError for anything else,
// for a damaged file, and for an image above `maximumPixels`.
cv::Mat decodeImage(std::span<const unsigned char> bytes);

// Files to write: 8-bit or 16-bit grey, BGR or BGRA for PNG; 8-bit grey or BGR for JPEG.
// Throw ImageCodecError for another kind of matrix.
std::string encodePng(const cv::Mat& image);
std::string encodeJpeg(const cv::Mat& image, int quality = 95);

// What a decoded image may hold at most; larger ones are refused before memory is taken.
inline constexpr long long maximumPixels = 1LL << 28;

}  // namespace ui
