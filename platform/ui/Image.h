#pragma once
// The platform image: an immutable bitmap with a scale and an orientation, shared as
// std::shared_ptr<const ui::Image>. The bitmap is an OpenCV matrix, 8-bit grey (CV_8UC1) or 8-bit
// colour in OpenCV's channel order (CV_8UC3 BGR, CV_8UC4 BGRA).
//
// The orientation says how the bitmap is to be shown; it never changes the pixels. Like the
// platform, the size in points is the bitmap's size divided by the scale, with width and height
// swapped for the quarter-turn orientations: a 640 × 480 camera frame marked leftMirrored is
// 480 points wide and 640 high, while mat() still has 480 rows and 640 columns.
//
// Thread safety: an Image never changes after it is made, so it may be read from any thread.
// mat() is read-only: never write through it or through a header copied from it.
#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

#include "platform/ui/Geometry.h"

namespace ui {

enum class ImageOrientation {
    up,
    down,
    left,
    right,
    upMirrored,
    downMirrored,
    leftMirrored,
    rightMirrored,
};

class Image {
public:
    // An image of `bitmap`, which must be non-empty, 8-bit, with 1, 3 or 4 channels, and a finite
    // scale above 0; anything else throws std::invalid_argument. The pixels are copied unless the
    // matrix is handed over as the only owner of a continuous buffer (an rvalue nobody else
    // refers to), so a frame can become an image without a copy and no caller can change an
    // image afterwards.
    static std::shared_ptr<const Image> make(cv::Mat bitmap, double scale = 1.0,
                                             ImageOrientation orientation = ImageOrientation::up);

    // The image "<name>.png" (else "<name>.jpg") in the images folder of the resources, scale 1,
    // orientation up; nullptr when there is none or it cannot be decoded (the caller reports).
    // Names are relative: a name that is empty, absolute or steps outside the folder ("..")
    // finds nothing.
    static std::shared_ptr<const Image> named(const std::string& name);

    // The resource name of an image made by named(); empty for any other.
    const std::string& name() const { return name_; }

    double scale() const { return scale_; }
    ImageOrientation imageOrientation() const { return orientation_; }
    // Width and height in points, after orientation.
    Size size() const;
    int pixelWidth() const { return bitmap_.cols; }   // pixels, before orientation
    int pixelHeight() const { return bitmap_.rows; }  // pixels, before orientation
    // The bitmap at its own size, orientation ignored; continuous.
    const cv::Mat& mat() const { return bitmap_; }

private:
    // Writes the pixels of images nobody else holds any more.
    friend class ImagePool;

    Image(cv::Mat bitmap, double scale, ImageOrientation orientation, std::string name = {});

    cv::Mat bitmap_;
    std::string name_;
    double scale_;
    ImageOrientation orientation_;
};

// Whether the orientation turns the bitmap a quarter, so that width and height trade places.
bool isQuarterTurn(ImageOrientation orientation);

}  // namespace ui
