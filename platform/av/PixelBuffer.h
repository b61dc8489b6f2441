#pragma once
// A camera image in memory: bi-planar 4:2:0 YUV, full range ('420f', luma 0–255) or video range
// ('420v', luma 16–235). Plane 0 is the 8-bit luma plane, width × height; plane 1 holds the interleaved Cb/Cr pairs at half size. Rows of a plane
// may be longer than its width: read plane rows bytesPerRowOfPlane apart, never width apart.
// Frames made by the frame sources pad every luma row (704 bytes for 640 pixels), so code that
// ignores the row length reads a sheared image.
//
// The base addresses are there only while the buffer is locked (lockBaseAddress …
// unlockBaseAddress, counted); otherwise baseAddressOfPlane gives nullptr.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/av/CaptureTypes.h"

namespace cv {
class Mat;
}

namespace av {

class PixelBuffer {
public:
    static constexpr int frameWidth = 640;
    static constexpr int frameHeight = 480;
    static constexpr std::size_t paddedLumaBytesPerRow = 704;

    // A buffer whose luma plane holds `luma` (8-bit, one channel, even width and height; mapped
    // to 16–235 for '420v') with rows `lumaBytesPerRow` apart (0: `paddedLumaBytesPerRow` for a
    // 640-pixel frame, the width rounded up to 64 bytes otherwise; a value below the width is an
    // error). The chroma plane is neutral (128). Padding bytes are filled with 0x55. Throws
    // std::invalid_argument for a matrix of another type or odd size, or a format that is not
    // bi-planar YUV.
    static std::shared_ptr<PixelBuffer> makeBiPlanar(const cv::Mat& luma, std::size_t lumaBytesPerRow = 0,
                                                     PixelFormatType format = PixelFormatType::yuv420BiPlanarFullRange);

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormatType pixelFormatType() const { return format_; }
    bool isPlanar() const { return true; }
    std::size_t planeCount() const { return 2; }

    // Sizes of a plane: 0 luma, 1 chroma (pairs); 0 for a plane that does not exist.
    std::size_t widthOfPlane(std::size_t plane) const;
    std::size_t heightOfPlane(std::size_t plane) const;
    std::size_t bytesPerRowOfPlane(std::size_t plane) const;

    // Locks are counted; each lock needs one unlock with the same flags. Unlocking a buffer that
    // is not locked fails (false) and changes nothing.
    bool lockBaseAddress(PixelBufferLockFlags flags);
    bool unlockBaseAddress(PixelBufferLockFlags flags);
    int lockCount() const { return lockCount_.load(); }
    // The start of a plane while locked; nullptr when not locked or for a plane that does not exist.
    std::uint8_t* baseAddressOfPlane(std::size_t plane) const;

    // Names the pixels the buffer holds now: a number no other content in this process had,
    // changed whenever they may change (a write by the camera, a lock without readOnly and its
    // unlock). While it stays the same the pixels do, so a consumer may keep what it made of
    // them instead of reading them again.
    std::uint64_t contentId() const { return contentId_.load(std::memory_order_acquire); }

    // Copies `rows` rows of `width` bytes from a plane whose rows lie `fromBytesPerRow` apart to
    // one whose rows lie `toBytesPerRow` apart, as fast as such a copy goes: in fixed 64-byte
    // pieces that the compiler copies inline (a library call per short row costs as much again as
    // the copying itself), or in one piece when neither plane pads its rows.
    static void copyRows(const std::uint8_t* from, std::size_t fromBytesPerRow, std::uint8_t* to,
                         std::size_t toBytesPerRow, std::size_t width, std::size_t rows);

    // Buffers allocated in this process so far: a running camera recycles its buffers, so this
    // stays put while frames are delivered (tests).
    static std::size_t allocatedCount();
    // Luma planes written in this process so far: a camera that delivers an image a free buffer
    // already holds does not copy it again (tests).
    static std::size_t lumaWriteCount();

private:
    friend class PixelBufferPool;
    PixelBuffer(PixelFormatType format, int width, int height, std::size_t lumaBytesPerRow,
                std::size_t chromaBytesPerRow);

    // Throws std::invalid_argument for a luma or format makeBiPlanar refuses.
    static void checkBiPlanar(const cv::Mat& luma, PixelFormatType format);
    static std::size_t defaultLumaBytesPerRow(int width);
    static std::size_t chromaBytesPerRowFor(int width);
    // Writes `luma` (of this buffer's size) and its row padding; the chroma plane only when it
    // is new or may have been written through a lock without readOnly.
    void write(const cv::Mat& luma);
    // As write(luma), remembering which shared image the buffer now holds.
    void write(const std::shared_ptr<const cv::Mat>& luma);
    // Whether the buffer holds exactly `luma` as written by write(): unchanged since.
    bool holds(const std::shared_ptr<const cv::Mat>& luma) const;
    void changeContent();

    PixelFormatType format_;
    int width_;
    int height_;
    std::size_t lumaBytesPerRow_;
    std::size_t chromaBytesPerRow_;
    std::unique_ptr<std::uint8_t[]> memory_;
    std::atomic<int> lockCount_{0};
    std::atomic<bool> chromaIntact_{false};  // false until written, and after a lock for writing
    std::atomic<std::uint64_t> contentId_;
    // The shared image last written and the content that gave. Held weakly, so that the image
    // can go; as long as this refers to it, no other image can be taken for it.
    std::weak_ptr<const cv::Mat> source_;
    std::uint64_t sourceContentId_ = 0;
};

}  // namespace av
