#pragma once
// Images of one size made again and again (a camera's frames) without allocating: the pool keeps
// the images it made and writes one again only once nobody else holds it (nor a matrix header
// copied from its mat()), so an image someone still holds never changes (Image.h). While every
// kept image is held, a new one is made, kept up to `capacity` and not kept beyond it; a kept
// image of another size or type is replaced. Pixels that have a name (a pixel buffer's content
// number) are copied once: while the pool keeps the image it filled from them, asking again for
// the same name gives that image back.
//
// One thread at a time; the images it hands out may be read and released on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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
        return make(0, rows, cols, type, scale, orientation, std::forward<Fill>(fill));
    }

    // The same for pixels named by `key` (0: no name). An image the pool keeps that was filled
    // for the same key, with the same size, type, scale and orientation, is given again
    // without calling `fill`, whether or not anyone holds it: images never change.
    template <typename Fill>
    std::shared_ptr<const Image> make(std::uint64_t key, int rows, int cols, int type, double scale,
                                      ImageOrientation orientation, Fill&& fill) {
        if (auto image = find(key, rows, cols, type, scale, orientation)) return image;
        Kept slot = acquire(rows, cols, type, scale, orientation);
        fill(pixels(*slot.image));
        if (slot.key) *slot.key = key;
        return slot.image;
    }

    // How many images the pool keeps now.
    std::size_t size() const { return images_.size(); }

private:
    struct Entry {
        std::shared_ptr<Image> image;
        std::uint64_t key = 0;  // what it was filled from; 0 while being filled or unnamed
    };
    // An image to fill and where to note its key (nullptr: the pool does not keep it).
    struct Kept {
        std::shared_ptr<Image> image;
        std::uint64_t* key = nullptr;
    };

    static cv::Mat& pixels(Image& image);
    std::shared_ptr<const Image> find(std::uint64_t key, int rows, int cols, int type, double scale,
                                      ImageOrientation orientation) const;
    Kept acquire(int rows, int cols, int type, double scale, ImageOrientation orientation);

    std::size_t capacity_;
    std::vector<Entry> images_;
};

}  // namespace ui
