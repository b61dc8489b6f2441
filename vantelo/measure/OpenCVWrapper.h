#pragma once
// Three measurements of a grey camera frame. The engine's frames are 640 × 480 luma bitmaps
// marked leftMirrored at scale 1: 480 × 640 points, a matrix of 480 rows and 640 columns.
// Stateless; safe to call from any thread.
#include <memory>

#include "platform/ui/Image.h"

namespace vantelo {

class OpenCVWrapper {
public:
    OpenCVWrapper() = delete;

    // Mean brightness (0 to 1) of the centred region left after removing a margin of ratio / 2
    // on each side.
    static double meanY(const ui::Image& image, double ratio);

    // 1000 / mean squared Sobel gradient: about 1e9 for a uniform (diffused) frame, small for a
    // sharp one.
    static float blurriness(const ui::Image& image);

    // A grey image, 127 where the frame is brighter than its mean and 0 elsewhere, with the
    // frame's scale and orientation.
    static std::shared_ptr<const ui::Image> showLightAsWhite(const ui::Image& image);
};

}  // namespace vantelo
