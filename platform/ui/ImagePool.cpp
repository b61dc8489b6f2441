#include "platform/ui/ImagePool.h"

#include <atomic>

#include <opencv2/core/mat.hpp>

#include "platform/ui/Image.h"

namespace ui {
namespace {

bool fits(const Image& image, int rows, int cols, int type, double scale, ImageOrientation orientation) {
    const cv::Mat& bitmap = image.mat();
    return bitmap.rows == rows && bitmap.cols == cols && bitmap.type() == type && image.scale() == scale &&
           image.imageOrientation() == orientation;
}

}  // namespace

cv::Mat& ImagePool::pixels(Image& image) { return image.bitmap_; }

std::shared_ptr<Image> ImagePool::acquire(int rows, int cols, int type, double scale, ImageOrientation orientation) {
    // Image::make checks the kind and keeps the freshly allocated matrix without a copy; the
    // image it made is not constant, so it may be written here.
    auto fresh = [&] { return std::const_pointer_cast<Image>(Image::make(cv::Mat(rows, cols, type), scale, orientation)); };
    std::shared_ptr<Image>* free = nullptr;
    for (auto& kept : images_) {
        // Nobody holds the image, nor a matrix header copied from it over the same pixels.
        if (kept.use_count() != 1 || kept->mat().u == nullptr || kept->mat().u->refcount != 1) continue;
        if (fits(*kept, rows, cols, type, scale, orientation)) {
            // The last other holder let go with a release; this pairs with it, so that its reads
            // of the pixels are over before they are written again.
            std::atomic_thread_fence(std::memory_order_acquire);
            return kept;
        }
        if (!free) free = &kept;
    }
    if (free) return *free = fresh();
    if (images_.size() < capacity_) return images_.emplace_back(fresh());
    return fresh();
}

}  // namespace ui
