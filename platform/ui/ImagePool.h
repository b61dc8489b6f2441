#pragma once
// Images of one size made again and again (a camera's frames) without allocating: the pool keeps
// the images it made and writes one again only once nobody else holds it (nor a matrix header
// copied from its mat()), so an image someone still holds never changes (Image.h). While every
// kept image is held, a new one is made, kept up to `capacity` and not kept beyond it; a kept
// image of another size or type is replaced.
//
// One thread at a time; the images it hands out may be read and released on any thread.
#include <cstddef>
#include <memory>
#include <vector>

// Light enough for public headers: whoever calls make() includes Image.h and OpenCV.
namespace cv {
class Mat;
}

namespace ui {

class Image;
enum class ImageOrientation;

class ImagePool {
public:
    explicit ImagePool(std::size_t capacity = 4) : capacity_(capacity) {}

    // An image of `rows` × `cols` pixels of OpenCV type `type` (8-bit, 1, 3 or 4 channels; else
    // std::invalid_argument, as Image::make), whose every pixel `fill(cv::Mat&)` writes before
    // anyone else sees it.
    template <typename Fill>
    std::shared_ptr<const Image> make(int rows, int cols, int type, double scale, ImageOrientation orientation,
                                      Fill&& fill) {
        std::shared_ptr<Image> image = acquire(rows, cols, type, scale, orientation);
        fill(pixels(*image));
        return image;
    }

    // How many images the pool keeps now.
    std::size_t size() const { return images_.size(); }

private:
    static cv::Mat& pixels(Image& image);
    std::shared_ptr<Image> acquire(int rows, int cols, int type, double scale, ImageOrientation orientation);

    std::size_t capacity_;
    std::vector<std::shared_ptr<Image>> images_;
};

}  // namespace ui
