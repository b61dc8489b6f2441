#pragma once
// Width and height in pixels, 32-bit as the capture stack gives them.
#include <cstdint>

namespace av {

struct VideoDimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const VideoDimensions&, const VideoDimensions&) = default;
};

}  // namespace av
