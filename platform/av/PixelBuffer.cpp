/*
 * Allocates bi-planar YUV buffers as one block, the luma plane followed by the half-height chroma
 * plane, and fills them from grey images, mapping them to video levels for '420v'. A content id
 * drawn from a process-wide counter changes on each write and on each writable lock and unlock, so
 * holds() lets the pool skip rewriting a buffer that already carries a shared image. The chroma
 * plane is refilled only when chromaIntact_ says it may no longer be neutral. Base addresses are
 * handed out only while the lock count is above zero.
 */
#include "platform/av/PixelBuffer.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include <opencv2/core/mat.hpp>

namespace av {
namespace {

constexpr std::uint8_t paddingByte = 0x55;
constexpr std::uint8_t neutralChroma = 128;

// For example, 640 stays 640, 641 becomes 704 and 700 becomes 704.
std::size_t roundUpTo64(std::size_t n) { return (n + 63) / 64 * 64; }

// Full-range luma (0–255) as video-range luma (16–235).
constexpr std::array<std::uint8_t, 256> videoLevels = [] {
    std::array<std::uint8_t, 256> levels{};
    // Adding 127 before dividing rounds to the nearest level: 0 → 16, 128 → 16 + 28159 / 255 =
    // 126, 255 → 16 + 219 = 235.
    for (int v = 0; v < 256; ++v) levels[v] = static_cast<std::uint8_t>(16 + (v * 219 + 127) / 255);
    return levels;
}();

std::atomic<std::size_t> allocated{0};
std::atomic<std::size_t> lumaWrites{0};
// Ids start at 1 because newContentId adds one after the fetch, so no content ever gets 0, the
// initial sourceContentId_.
std::atomic<std::uint64_t> lastContentId{0};

std::uint64_t newContentId() { return lastContentId.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

PixelBuffer::PixelBuffer(PixelFormatType format, int width, int height, std::size_t lumaBytesPerRow,
                         std::size_t chromaBytesPerRow)
    : format_(format),
      width_(width),
      height_(height),
      lumaBytesPerRow_(lumaBytesPerRow),
      chromaBytesPerRow_(chromaBytesPerRow),
      memory_(new std::uint8_t[lumaBytesPerRow * height + chromaBytesPerRow * (height / 2)]),
      contentId_(newContentId()) {
    ++allocated;
}

std::size_t PixelBuffer::allocatedCount() { return allocated.load(); }

std::size_t PixelBuffer::lumaWriteCount() { return lumaWrites.load(); }

// The release store pairs with the acquire load in contentId().
void PixelBuffer::changeContent() { contentId_.store(newContentId(), std::memory_order_release); }

void PixelBuffer::checkBiPlanar(const cv::Mat& luma, PixelFormatType format) {
    // Width and height must be even because the chroma plane has half as many rows and pairs as
    // the luma plane.
    if (luma.empty() || luma.type() != CV_8UC1 || luma.dims != 2 || luma.cols % 2 != 0 || luma.rows % 2 != 0) {
        throw std::invalid_argument("a bi-planar pixel buffer needs an 8-bit one-channel image of even size");
    }
    if (format != PixelFormatType::yuv420BiPlanarVideoRange && format != PixelFormatType::yuv420BiPlanarFullRange) {
        throw std::invalid_argument("only bi-planar YUV pixel buffers are made here");
    }
}

std::size_t PixelBuffer::defaultLumaBytesPerRow(int width) {
    // Only a 640-pixel frame gets the deliberately padded 704-byte rows; any other width is only
    // rounded up to 64, so 320 stays 320.
    return width == frameWidth ? paddedLumaBytesPerRow : roundUpTo64(static_cast<std::size_t>(width));
}

std::size_t PixelBuffer::chromaBytesPerRowFor(int width) {
    // width / 2 pairs of two bytes make `width` bytes, rounded up to 64.
    return roundUpTo64(static_cast<std::size_t>(width));  // width / 2 pairs of two bytes
}

std::shared_ptr<PixelBuffer> PixelBuffer::makeBiPlanar(const cv::Mat& luma, std::size_t lumaBytesPerRow,
                                                       PixelFormatType format) {
    checkBiPlanar(luma, format);
    if (lumaBytesPerRow == 0) lumaBytesPerRow = defaultLumaBytesPerRow(luma.cols);
    // Any explicit value at or above the width is accepted, even one that is not a multiple of 64.
    if (lumaBytesPerRow < static_cast<std::size_t>(luma.cols)) throw std::invalid_argument("bytes per row below the width");
    std::shared_ptr<PixelBuffer> buffer(
        new PixelBuffer(format, luma.cols, luma.rows, lumaBytesPerRow, chromaBytesPerRowFor(luma.cols)));
    // Writes through the plain-matrix overload, so a fresh buffer remembers no shared source.
    buffer->write(luma);
    return buffer;
}

void PixelBuffer::copyRows(const std::uint8_t* from, std::size_t fromBytesPerRow, std::uint8_t* to,
                           std::size_t toBytesPerRow, std::size_t width, std::size_t rows) {
    // One memcpy suffices only when both planes are unpadded, so their rows are contiguous.
    if (fromBytesPerRow == width && toBytesPerRow == width) {
        std::memcpy(to, from, width * rows);
        return;
    }
    constexpr std::size_t piece = 64;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* source = from + row * fromBytesPerRow;
        std::uint8_t* destination = to + row * toBytesPerRow;
        std::size_t done = 0;
        for (; done + piece <= width; done += piece) std::memcpy(destination + done, source + done, piece);
        // Copies the tail shorter than one piece: for a width of 100 that is one 64-byte piece and
        // then 36 bytes; for 640, ten pieces and a copy of 0 bytes.
        std::memcpy(destination + done, source + done, width - done);
    }
}

void PixelBuffer::write(const std::shared_ptr<const cv::Mat>& luma) {
    write(*luma);
    // Recorded after the write, which clears source_ and changes the content id, so holds()
    // matches the id this write produced.
    source_ = luma;
    sourceContentId_ = contentId();
}

bool PixelBuffer::holds(const std::shared_ptr<const cv::Mat>& luma) const {
    // Compared by owner: the weak reference keeps the image's control block, so no other image
    // can come to share it, even once this one is gone.
    const bool same = luma && !source_.owner_before(luma) && !luma.owner_before(source_);
    // Any later change of content, such as a lock for writing, makes the ids differ and holds()
    // false.
    return same && sourceContentId_ == contentId();
}

void PixelBuffer::write(const cv::Mat& luma) {
    ++lumaWrites;
    // Cleared first, so that a buffer overwritten from a plain matrix no longer claims to hold its
    // previous shared image.
    source_.reset();
    const auto width = static_cast<std::size_t>(width_);
    const auto height = static_cast<std::size_t>(height_);
    std::uint8_t* plane = memory_.get();
    // Video range maps each pixel through the table; full range copies rows as they are, using the
    // matrix's own row step so that a non-contiguous matrix is read correctly.
    if (format_ == PixelFormatType::yuv420BiPlanarVideoRange) {
        for (std::size_t row = 0; row < height; ++row) {
            std::uint8_t* line = plane + row * lumaBytesPerRow_;
            const std::uint8_t* source = luma.ptr<std::uint8_t>(static_cast<int>(row));
            for (std::size_t x = 0; x < width; ++x) line[x] = videoLevels[source[x]];
        }
    } else {
        copyRows(luma.ptr<std::uint8_t>(0), luma.step[0], plane, lumaBytesPerRow_, width, height);
    }
    // Only padded rows get the padding bytes; the same value fills the chroma padding below.
    if (lumaBytesPerRow_ > width) {
        for (std::size_t row = 0; row < height; ++row) {
            std::memset(plane + row * lumaBytesPerRow_ + width, paddingByte, lumaBytesPerRow_ - width);
        }
    }
    changeContent();
    // exchange returns the previous flag: when the chroma was already intact it is left untouched,
    // saving the fill on reuse; otherwise it is refilled once and marked intact.
    if (chromaIntact_.exchange(true)) return;
    std::uint8_t* chroma = plane + lumaBytesPerRow_ * static_cast<std::size_t>(height_);
    for (int row = 0; row < height_ / 2; ++row) {
        std::uint8_t* line = chroma + static_cast<std::size_t>(row) * chromaBytesPerRow_;
        // The first `width` bytes are the width / 2 Cb/Cr pairs, all set to neutral 128 for both
        // ranges; chromaBytesPerRow_ is never below the width, so the padding length cannot
        // underflow.
        std::memset(line, neutralChroma, width);
        std::memset(line + width, paddingByte, chromaBytesPerRow_ - width);
    }
}

std::size_t PixelBuffer::widthOfPlane(std::size_t plane) const {
    if (plane == 0) return static_cast<std::size_t>(width_);
    // Chroma width counts pairs: a 640-pixel buffer has 320.
    if (plane == 1) return static_cast<std::size_t>(width_ / 2);
    return 0;
}

std::size_t PixelBuffer::heightOfPlane(std::size_t plane) const {
    if (plane == 0) return static_cast<std::size_t>(height_);
    if (plane == 1) return static_cast<std::size_t>(height_ / 2);
    return 0;
}

std::size_t PixelBuffer::bytesPerRowOfPlane(std::size_t plane) const {
    if (plane == 0) return lumaBytesPerRow_;
    if (plane == 1) return chromaBytesPerRow_;
    return 0;
}

bool PixelBuffer::lockBaseAddress(PixelBufferLockFlags flags) {
    // Whoever may write could change the chroma plane, which reuse otherwise leaves as it is.
    if (flags != PixelBufferLockFlags::readOnly) {
        // A writable lock may alter any pixel, so the chroma is marked stale for the next write
        // and the content gets a new id right away.
        chromaIntact_ = false;
        changeContent();
    }
    ++lockCount_;
    return true;
}

bool PixelBuffer::unlockBaseAddress(PixelBufferLockFlags flags) {
    int count = lockCount_.load();
    while (count > 0) {
        // Decrements only while the count is positive; on failure compare_exchange_weak reloads
        // `count`, so a spurious failure or a concurrent change retries, and the loop ends with
        // false once the count reaches 0.
        if (lockCount_.compare_exchange_weak(count, count - 1)) {
            // What was written through the lock is a content of its own.
            if (flags != PixelBufferLockFlags::readOnly) changeContent();
            return true;
        }
    }
    return false;
}

std::uint8_t* PixelBuffer::baseAddressOfPlane(std::size_t plane) const {
    // Without a lock no plane has an address, whatever plane is asked for.
    if (lockCount_.load() == 0) return nullptr;
    if (plane == 0) return memory_.get();
    // Chroma starts right after the luma rows: 704 × 480 = 337920 bytes in for a padded frame.
    if (plane == 1) return memory_.get() + lumaBytesPerRow_ * static_cast<std::size_t>(height_);
    return nullptr;
}

}  // namespace av
