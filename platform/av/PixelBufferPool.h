#pragma once
// Pixel buffers of one kind (format, size, luma row length), handed out again once every holder
// has let them go, as a camera recycles its buffers: a running session allocates no buffer per
// frame. A buffer still held by anyone (a sample kept by a delegate, a queued frame) is never
// handed out again, so its pixels are never overwritten under its holder; while all are held the
// pool makes another. Free buffers beyond `maximumFree` go back to the allocator, so a consumer
// that once held many frames does not leave the pool large. Safe from any thread; buffers may
// outlive their pool.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/av/CaptureTypes.h"
#include "platform/av/PixelBuffer.h"

namespace av {

class PixelBufferPool {
public:
    struct Attributes {
        PixelFormatType format = PixelFormatType::yuv420BiPlanarFullRange;
        int width = PixelBuffer::frameWidth;
        int height = PixelBuffer::frameHeight;
        std::size_t lumaBytesPerRow = PixelBuffer::paddedLumaBytesPerRow;

        friend bool operator==(const Attributes&, const Attributes&) = default;
    };

    // The attributes of the buffer PixelBuffer::makeBiPlanar makes for this luma, row length and
    // format (0: the padded default). Throws std::invalid_argument as makeBiPlanar does.
    static Attributes attributesFor(const cv::Mat& luma, std::size_t lumaBytesPerRow, PixelFormatType format);

    static std::shared_ptr<PixelBufferPool> make(Attributes attributes, std::size_t maximumFree = 3);

    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;
    ~PixelBufferPool();

    const Attributes& attributes() const { return attributes_; }

    // A free buffer (or a new one) holding `luma`, exactly as makeBiPlanar would make it. `luma`
    // must match the attributes (std::invalid_argument otherwise).
    std::shared_ptr<PixelBuffer> pixelBuffer(const cv::Mat& luma);
    // The same for a shared image that does not change (a frame source's): a free buffer that
    // already holds it, unchanged since, is handed out without writing it again.
    std::shared_ptr<PixelBuffer> pixelBuffer(const std::shared_ptr<const cv::Mat>& luma);

    // Buffers allocated over the pool's life, and buffers waiting to be handed out again.
    std::size_t createdCount() const;
    std::size_t freeCount() const;

private:
    struct Shared;
    PixelBufferPool(Attributes attributes, std::size_t maximumFree);

    // A free buffer for `luma`: the one that holds `shared` if any (null: none), else the most
    // recently freed, else a new one.
    std::unique_ptr<PixelBuffer> take(const cv::Mat& luma, const std::shared_ptr<const cv::Mat>& shared);
    std::shared_ptr<PixelBuffer> handOut(std::unique_ptr<PixelBuffer> buffer);

    Attributes attributes_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace av
