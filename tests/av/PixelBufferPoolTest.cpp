/*
 * Checks a pool that hands out bi-planar pixel buffers filled from a grey image. A buffer that
 * every holder has let go returns to the pool and is handed out again, and a buffer still held is
 * not. Most tests compare a pooled buffer's bytes, padding included, with a buffer made fresh by
 * makeBiPlanar, so a recycled buffer must show nothing of earlier frames or of writes made through
 * a lock. Other tests check the cap on free buffers, images that are refused, and a copy that is
 * skipped when a free buffer still holds the same shared image unchanged, seen through contentId
 * and lumaWriteCount.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/av/PixelBuffer.h"
#include "platform/av/PixelBufferPool.h"
#include "tests/support/TestEnvironment.h"

using av::PixelBuffer;
using av::PixelBufferLockFlags;
using av::PixelBufferPool;
using av::PixelFormatType;

namespace {

// Each test builds its own TestEnvironment with the fixture, before the test body runs.
struct PixelBufferPoolTest : ::testing::Test {
    vantelo::test::TestEnvironment env;

    // A frame whose every pixel differs from its neighbours and from the same pixel of a frame
    // with another seed.
    static cv::Mat pattern(int seed) {
        cv::Mat m(PixelBuffer::frameHeight, PixelBuffer::frameWidth, CV_8UC1);
        for (int y = 0; y < m.rows; ++y) {
            // For seed 2, pixel (1, 0) is (7 + 2) % 251 = 9. Because 251 is prime and the steps 7
            // and 13 are below it, side-by-side and stacked neighbours never repeat a value, and
            // seeds fewer than 251 apart never give the same pixel.
            for (int x = 0; x < m.cols; ++x) m.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>((x * 7 + y * 13 + seed) % 251);
        }
        return m;
    }

    // Writes over the luma plane through a lock for writing, as a consumer of the frame may.
    static void scribble(PixelBuffer& buffer) {
        buffer.lockBaseAddress(PixelBufferLockFlags::none);
        // The write covers stride × height, so it fills the row padding as well as the visible
        // pixels.
        std::memset(buffer.baseAddressOfPlane(0), 9, buffer.bytesPerRowOfPlane(0) * buffer.heightOfPlane(0));
        buffer.unlockBaseAddress(PixelBufferLockFlags::none);
    }

    // Both planes, padding included, as bytes.
    static std::vector<std::uint8_t> bytes(PixelBuffer& buffer, PixelBufferLockFlags flags = PixelBufferLockFlags::readOnly) {
        // The default read-only lock leaves the buffer's content number unchanged, so taking bytes
        // does not count as a write.
        buffer.lockBaseAddress(flags);
        std::vector<std::uint8_t> all;
        for (std::size_t plane = 0; plane < buffer.planeCount(); ++plane) {
            const std::uint8_t* base = buffer.baseAddressOfPlane(plane);
            // The whole stride is copied, so stale bytes left in the padding also make a
            // comparison fail.
            all.insert(all.end(), base, base + buffer.bytesPerRowOfPlane(plane) * buffer.heightOfPlane(plane));
        }
        buffer.unlockBaseAddress(flags);
        return all;
    }
};

// A row length of 0 leaves the choice to the buffer. The other rows set a length, and 1024 leaves
// a wide padding that must also be reset.
TEST_F(PixelBufferPoolTest, ARecycledBufferHoldsExactlyWhatANewOneWould) {
    const struct {
        PixelFormatType format;
        std::size_t bytesPerRow;
    } kinds[] = {
        {PixelFormatType::yuv420BiPlanarFullRange, 0},
        {PixelFormatType::yuv420BiPlanarVideoRange, 0},
        {PixelFormatType::yuv420BiPlanarFullRange, 640},
        {PixelFormatType::yuv420BiPlanarVideoRange, 1024},
    };
    for (const auto& kind : kinds) {
        // The pool's attributes come from a sample frame, the row length and the format. Every
        // buffer the pool hands out then has that shape.
        auto pool = PixelBufferPool::make(PixelBufferPool::attributesFor(pattern(0), kind.bytesPerRow, kind.format));
        const PixelBuffer* first = nullptr;
        for (int seed = 0; seed < 3; ++seed) {
            auto buffer = pool->pixelBuffer(pattern(seed));
            // Each buffer is released at the end of its loop pass, so the next request must get
            // the first buffer back.
            if (!first) first = buffer.get();
            EXPECT_EQ(buffer.get(), first) << "a buffer let go is handed out again";
            EXPECT_EQ(bytes(*buffer), bytes(*PixelBuffer::makeBiPlanar(pattern(seed), kind.bytesPerRow, kind.format)))
                << "seed " << seed << ", " << kind.bytesPerRow << " bytes a row";
        }
        // Three frames went through the pool, but only one buffer was ever made.
        EXPECT_EQ(pool->createdCount(), 1u);
    }
}

TEST_F(PixelBufferPoolTest, AHeldBufferIsNeverHandedOutAgain) {
    // Empty attributes are enough for the default 640×480 frames used here.
    auto pool = PixelBufferPool::make({});
    auto held = pool->pixelBuffer(pattern(1));
    const auto before = bytes(*held);
    for (int seed = 2; seed < 6; ++seed) {
        auto other = pool->pixelBuffer(pattern(seed));
        // Each `other` is released before the next pass, so one buffer serves all four seeds while
        // `held` stays untouched.
        EXPECT_NE(other.get(), held.get());
    }
    EXPECT_EQ(bytes(*held), before) << "the holder's pixels are untouched";
    EXPECT_EQ(pool->createdCount(), 2u) << "one held, one going round";
}

TEST_F(PixelBufferPoolTest, OnlyAFewFreeBuffersAreKept) {
    // The second argument caps how many free buffers the pool keeps.
    auto pool = PixelBufferPool::make({}, 2);
    std::vector<std::shared_ptr<PixelBuffer>> held;
    for (int i = 0; i < 5; ++i) held.push_back(pool->pixelBuffer(pattern(i)));
    EXPECT_EQ(pool->createdCount(), 5u);
    // All five buffers are released at once. The pool keeps two of them and lets the other three
    // go.
    held.clear();
    EXPECT_EQ(pool->freeCount(), 2u) << "the rest went back to the allocator";
}

TEST_F(PixelBufferPoolTest, ChromaWrittenThroughAWriteLockIsRestored) {
    auto pool = PixelBufferPool::make({});
    const PixelBuffer* address = nullptr;
    {
        auto buffer = pool->pixelBuffer(pattern(0));
        address = buffer.get();
        buffer->lockBaseAddress(PixelBufferLockFlags::none);
        // Fills the chroma plane, padding included, with 7 while holding a lock for writing.
        std::memset(buffer->baseAddressOfPlane(1), 7, buffer->bytesPerRowOfPlane(1) * buffer->heightOfPlane(1));
        buffer->unlockBaseAddress(PixelBufferLockFlags::none);
    }
    auto reused = pool->pixelBuffer(pattern(0));
    ASSERT_EQ(reused.get(), address);
    // A fresh buffer made from a grey frame has a neutral chroma plane, so the 7s must be gone.
    EXPECT_EQ(bytes(*reused), bytes(*PixelBuffer::makeBiPlanar(pattern(0))));
}

TEST_F(PixelBufferPoolTest, ALeftLockDoesNotFollowTheBufferAndBuffersOutliveThePool) {
    auto pool = PixelBufferPool::make({});
    // The buffer is a temporary. It returns to the pool at the end of this statement, still
    // locked.
    pool->pixelBuffer(pattern(0))->lockBaseAddress(PixelBufferLockFlags::readOnly);  // never unlocked
    auto buffer = pool->pixelBuffer(pattern(1));
    EXPECT_EQ(buffer->lockCount(), 0);
    // No lock is held, so the new buffer gives out no base address even if it is the reused one.
    EXPECT_EQ(buffer->baseAddressOfPlane(0), nullptr);
    // Dropping the pool must leave the buffer it handed out readable and filled as before.
    pool.reset();
    EXPECT_EQ(bytes(*buffer), bytes(*PixelBuffer::makeBiPlanar(pattern(1))));
}

TEST_F(PixelBufferPoolTest, ImagesThatDoNotFitAreRefused) {
    auto pool = PixelBufferPool::make({});
    // A 320×240 image is the wrong size, and a three-channel image is the wrong type.
    EXPECT_THROW(pool->pixelBuffer(cv::Mat(240, 320, CV_8UC1, cv::Scalar(1))), std::invalid_argument);
    EXPECT_THROW(pool->pixelBuffer(cv::Mat(480, 640, CV_8UC3)), std::invalid_argument);
    // A row of 639 bytes cannot hold the 640 pixels of a row.
    EXPECT_THROW(PixelBufferPool::attributesFor(pattern(0), 639, PixelFormatType::yuv420BiPlanarFullRange),
                 std::invalid_argument);
}

// A frame source hands out the same shared image for every frame of a still scene: a free
// buffer holding it comes back without a copy, but only while nothing can have changed it.
TEST_F(PixelBufferPoolTest, AnImageAFreeBufferHoldsIsNotCopiedAgain) {
    const auto image = std::make_shared<const cv::Mat>(pattern(3));
    const struct {
        const char* what;
        // Runs while the first buffer is still held. It may read or write that buffer, and it
        // returns the image for the next request.
        std::function<std::shared_ptr<const cv::Mat>(PixelBuffer&)> between;  // gives the image asked for next
        bool copied;
    } cases[] = {
        {"the same image", [&](PixelBuffer&) { return image; }, false},
        {"read through a lock", [&](PixelBuffer& b) { bytes(b); return image; }, false},
        {"written through a lock", [&](PixelBuffer& b) { scribble(b); return image; }, true},
        {"another image of the same pixels", [&](PixelBuffer&) { return std::make_shared<const cv::Mat>(pattern(3)); }, true},
        {"another image", [&](PixelBuffer&) { return std::make_shared<const cv::Mat>(pattern(4)); }, true},
    };
    for (const auto& c : cases) {
        auto pool = PixelBufferPool::make({});
        std::shared_ptr<const cv::Mat> next;
        std::uint64_t content = 0;
        {
            auto buffer = pool->pixelBuffer(image);
            content = buffer->contentId();
            next = c.between(*buffer);
        }
        // lumaWriteCount is a global counter, so the difference counts only the luma copies made
        // by the next request.
        const auto writes = PixelBuffer::lumaWriteCount();
        auto again = pool->pixelBuffer(next);
        EXPECT_EQ(PixelBuffer::lumaWriteCount() - writes, c.copied ? 1u : 0u) << c.what;
        // The content number stays the same exactly when the buffer was reused without a copy.
        EXPECT_EQ(again->contentId() == content, !c.copied) << c.what;
        // The buffer is compared with a fresh buffer made from `next`, whether or not it was
        // copied into.
        EXPECT_EQ(bytes(*again), bytes(*PixelBuffer::makeBiPlanar(*next))) << c.what;
        // In every case the single buffer is reused, so only whether it was copied into differs.
        EXPECT_EQ(pool->createdCount(), 1u) << c.what;
    }
}

TEST_F(PixelBufferPoolTest, TheFreeBufferThatHoldsTheImageIsChosen) {
    auto pool = PixelBufferPool::make({});
    const auto first = std::make_shared<const cv::Mat>(pattern(1));
    const auto second = std::make_shared<const cv::Mat>(pattern(2));
    auto a = pool->pixelBuffer(first);
    auto b = pool->pixelBuffer(second);
    const PixelBuffer* holdingFirst = a.get();
    a.reset();
    // With both buffers free, the pool would otherwise hand out `b` first, because it was freed
    // last.
    b.reset();  // freed last, so handed out first otherwise
    const auto writes = PixelBuffer::lumaWriteCount();
    // The pool picks the free buffer that already holds `first`, and the unchanged luma write
    // count below shows no copy was made.
    EXPECT_EQ(pool->pixelBuffer(first).get(), holdingFirst);
    EXPECT_EQ(PixelBuffer::lumaWriteCount(), writes);

    // An image that is gone is never taken for a later one, even one the allocator puts where
    // it was.
    { pool->pixelBuffer(std::make_shared<const cv::Mat>(pattern(5))); }
    auto buffer = pool->pixelBuffer(std::make_shared<const cv::Mat>(pattern(6)));
    EXPECT_EQ(bytes(*buffer), bytes(*PixelBuffer::makeBiPlanar(pattern(6))));
}

}  // namespace
