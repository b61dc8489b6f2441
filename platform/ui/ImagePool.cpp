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

std::shared_ptr<const Image> ImagePool::find(std::uint64_t key, int rows, int cols, int type, double scale,
                                             ImageOrientation orientation) const {
    if (key == 0) return nullptr;
    for (const auto& kept : images_) {
        if (kept.key == key && fits(*kept.image, rows, cols, type, scale, orientation)) return kept.image;
    }
    return nullptr;
}

ImagePool::Kept ImagePool::acquire(int rows, int cols, int type, double scale, ImageOrientation orientation) {
    // Image::make checks the kind and keeps the freshly allocated matrix without a copy; the
    // image it made is not constant, so it may be written here.
    auto fresh = [&] { return std::const_pointer_cast<Image>(Image::make(cv::Mat(rows, cols, type), scale, orientation)); };
    Entry* free = nullptr;
    for (auto& kept : images_) {
        // Nobody holds the image, nor a matrix header copied from it over the same pixels.
        const cv::Mat& bitmap = kept.image->mat();
        if (kept.image.use_count() != 1 || bitmap.u == nullptr || bitmap.u->refcount != 1) continue;
        if (fits(*kept.image, rows, cols, type, scale, orientation)) {
            // The last other holder let go with a release; this pairs with it, so that its reads
            // of the pixels are over before they are written again.
            std::atomic_thread_fence(std::memory_order_acquire);
            free = &kept;
            break;
        }
        if (!free) free = &kept;
    }
    if (!free && images_.size() < capacity_) free = &images_.emplace_back();
    if (!free) return {fresh(), nullptr};
    if (!free->image || !fits(*free->image, rows, cols, type, scale, orientation)) free->image = fresh();
    // Named again only once filled: a fill that throws leaves no stale name behind.
    free->key = 0;
    return {free->image, &free->key};
}

}  // namespace ui
