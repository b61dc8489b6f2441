/*
 * Recycles pixel buffers of one fixed shape. take() reuses a free buffer, preferring one that
 * already holds the requested shared image, or allocates a new one; the pixelBuffer overloads
 * write the image unless the buffer already holds it; and handOut wraps the buffer in a shared_ptr
 * whose deleter returns it to the free list. The free list and counters live in a Shared block
 * that each deleter reaches through a weak_ptr, so buffers that outlive the pool are deleted
 * instead of returned.
 */
#include "platform/av/PixelBufferPool.h"

#include <algorithm>
#include <stdexcept>

namespace av {

struct PixelBufferPool::Shared {
    // Guards `free` and `created`, which deleters on any thread reach concurrently.
    std::mutex mutex;
    std::vector<std::unique_ptr<PixelBuffer>> free;
    // 0 keeps no free buffers, so every returned buffer is deleted.
    std::size_t maximumFree = 0;
    std::size_t created = 0;
};

namespace {

// Gives a buffer back to its pool once its last holder lets it go; deletes it when the pool is
// gone or keeps enough already.
template <typename Shared>
struct ReturnToPool {
    std::weak_ptr<Shared> pool;

    void operator()(PixelBuffer* buffer) const {
        // Owning the buffer first means every path deletes it unless it is moved into the list;
        // the lock is released before `owned` is destroyed, so deletion happens outside the mutex.
        std::unique_ptr<PixelBuffer> owned(buffer);
        auto shared = pool.lock();
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        if (shared->free.size() < shared->maximumFree) shared->free.push_back(std::move(owned));
    }
};

}  // namespace

PixelBufferPool::Attributes PixelBufferPool::attributesFor(const cv::Mat& luma, std::size_t lumaBytesPerRow,
                                                            PixelFormatType format) {
    PixelBuffer::checkBiPlanar(luma, format);
    // The same defaulting and check as makeBiPlanar, so a pool and a single buffer agree on row
    // length.
    if (lumaBytesPerRow == 0) lumaBytesPerRow = PixelBuffer::defaultLumaBytesPerRow(luma.cols);
    if (lumaBytesPerRow < static_cast<std::size_t>(luma.cols)) throw std::invalid_argument("bytes per row below the width");
    return {format, luma.cols, luma.rows, lumaBytesPerRow};
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::make(Attributes attributes, std::size_t maximumFree) {
    // Plain new because the constructor is private, which make_shared cannot reach.
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(attributes, maximumFree));
}

PixelBufferPool::PixelBufferPool(Attributes attributes, std::size_t maximumFree)
    : attributes_(attributes), shared_(std::make_shared<Shared>()) {
    shared_->maximumFree = maximumFree;
}

PixelBufferPool::~PixelBufferPool() = default;

std::shared_ptr<PixelBuffer> PixelBufferPool::pixelBuffer(const cv::Mat& luma) {
    // An empty shared pointer matches no free buffer, so this path takes the most recently freed
    // buffer and always writes.
    auto buffer = take(luma, {});
    buffer->write(luma);
    return handOut(std::move(buffer));
}

std::shared_ptr<PixelBuffer> PixelBufferPool::pixelBuffer(const std::shared_ptr<const cv::Mat>& luma) {
    if (!luma) throw std::invalid_argument("no image for the pixel buffer");
    auto buffer = take(*luma, luma);
    // A buffer that still holds this exact image is handed out without copying, so lumaWriteCount
    // stays the same.
    if (!buffer->holds(luma)) buffer->write(luma);
    return handOut(std::move(buffer));
}

std::unique_ptr<PixelBuffer> PixelBufferPool::take(const cv::Mat& luma, const std::shared_ptr<const cv::Mat>& shared) {
    // Recomputes the attributes from the image with the pool's row length and format; a different
    // width or height, or an image checkBiPlanar refuses, throws.
    if (attributesFor(luma, attributes_.lumaBytesPerRow, attributes_.format) != attributes_) {
        throw std::invalid_argument("the image does not fit the pixel buffer pool");
    }
    {
        std::lock_guard lock(shared_->mutex);
        auto& free = shared_->free;
        if (!free.empty()) {
            // The most recently freed buffer, unless another holds this image already.
            auto chosen = std::find_if(free.begin(), free.end(), [&](const auto& b) { return b->holds(shared); });
            // The deleter appends, so the last entry is the most recently freed buffer.
            if (chosen == free.end()) chosen = free.end() - 1;
            std::unique_ptr<PixelBuffer> buffer = std::move(*chosen);
            free.erase(chosen);
            return buffer;
        }
        // Counted under the lock, while the allocation itself happens after the lock is released.
        ++shared_->created;
    }
    return std::unique_ptr<PixelBuffer>(new PixelBuffer(attributes_.format, attributes_.width, attributes_.height,
                                                        attributes_.lumaBytesPerRow,
                                                        PixelBuffer::chromaBytesPerRowFor(attributes_.width)));
}

std::shared_ptr<PixelBuffer> PixelBufferPool::handOut(std::unique_ptr<PixelBuffer> buffer) {
    // Only the lock count is reset; the content id and remembered source stay, which lets holds()
    // recognise the image on reuse.
    buffer->lockCount_ = 0;  // a holder that forgot to unlock does not lock the next one
    // The deleter keeps only a weak reference to the shared block, so outstanding buffers do not
    // keep the pool's state alive.
    return std::shared_ptr<PixelBuffer>(buffer.release(), ReturnToPool<Shared>{shared_});
}

std::size_t PixelBufferPool::createdCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->created;
}

std::size_t PixelBufferPool::freeCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->free.size();
}

}  // namespace av
