/*
 * Checks a single bi-planar pixel buffer made from a 640×480 grey image: its geometry and padded
 * luma rows, row lengths chosen by the caller, base addresses given out only under a counted lock,
 * the mapping of luma into video range, and a content number that changes whenever a lock could
 * let the pixels be written. One test also covers SampleBuffer, which hands out its JSON
 * attachments as copies.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "platform/av/PixelBuffer.h"
#include "platform/av/SampleBuffer.h"
#include "tests/support/TestEnvironment.h"

using av::PixelBuffer;
using av::PixelBufferLockFlags;
using av::PixelFormatType;

namespace {

struct PixelBufferTest : ::testing::Test {
    vantelo::test::TestEnvironment env;

    // A frame in which every pixel differs from its neighbours, so a row read from the wrong
    // place shows.
    static cv::Mat pattern() {
        cv::Mat m(PixelBuffer::frameHeight, PixelBuffer::frameWidth, CV_8UC1);
        for (int y = 0; y < m.rows; ++y) {
            // Pixel (2, 1) is (14 + 13) % 251 = 27. Neighbours differ by 7 across and 13 down, so
            // a shifted row cannot match.
            for (int x = 0; x < m.cols; ++x) m.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
        }
        return m;
    }

    // The luma plane copied row by row, as the camera service must do it.
    static cv::Mat copyLuma(PixelBuffer& buffer) {
        // Width is the visible pixels of a row, and stride is the bytes between row starts. The
        // two differ whenever rows are padded.
        const auto width = buffer.widthOfPlane(0), height = buffer.heightOfPlane(0);
        const auto stride = buffer.bytesPerRowOfPlane(0);
        const std::uint8_t* base = buffer.baseAddressOfPlane(0);
        cv::Mat copy(static_cast<int>(height), static_cast<int>(width), CV_8UC1);
        for (std::size_t row = 0; row < height; ++row) {
            // Each row starts at row × stride but only width bytes are taken. With a stride of
            // 704, row 2 starts at byte 1408 and its last 64 bytes are skipped.
            std::memcpy(copy.ptr<std::uint8_t>(static_cast<int>(row)), base + row * stride, width);
        }
        return copy;
    }
};

TEST_F(PixelBufferTest, LumaPlaneIsPaddedAndCopiesBackRowByRow) {
    const cv::Mat frame = pattern();
    auto buffer = PixelBuffer::makeBiPlanar(frame);
    EXPECT_EQ(buffer->pixelFormatType(), PixelFormatType::yuv420BiPlanarFullRange);
    EXPECT_EQ(buffer->width(), 640);
    EXPECT_EQ(buffer->height(), 480);
    EXPECT_EQ(buffer->planeCount(), 2u);
    // With the default row length, the 640-pixel rows are 704 bytes apart.
    EXPECT_EQ(buffer->bytesPerRowOfPlane(0), 704u) << "the rows are longer than the width";
    // The chroma plane has half the luma's width and height: 320 by 240.
    EXPECT_EQ(buffer->widthOfPlane(1), 320u);
    EXPECT_EQ(buffer->heightOfPlane(1), 240u);

    // lockBaseAddress returns true when the lock was taken, and base addresses are given out only
    // while a lock is held.
    ASSERT_TRUE(buffer->lockBaseAddress(PixelBufferLockFlags::readOnly));
    EXPECT_EQ(cv::norm(copyLuma(*buffer), frame, cv::NORM_INF), 0.0);
    // Reading the plane as if its rows were `width` apart gives a sheared image.
    const cv::Mat naive(480, 640, CV_8UC1, buffer->baseAddressOfPlane(0));
    // Read this way, row 1 begins at byte 640, inside row 0's padding, so its pixels come out 64
    // places off.
    EXPECT_GT(cv::norm(naive, frame, cv::NORM_INF), 0.0);
    // The chroma plane of a grey frame is neutral.
    EXPECT_EQ(buffer->baseAddressOfPlane(1)[0], 128);
    EXPECT_TRUE(buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly));
}

TEST_F(PixelBufferTest, ChosenRowLengthsAreKept) {
    const cv::Mat frame = pattern();
    // A stride of 640 has no padding, 641 is odd, and 1024 is wide. Each one must be kept as
    // asked.
    for (std::size_t stride : {std::size_t{640}, std::size_t{641}, std::size_t{1024}}) {
        auto buffer = PixelBuffer::makeBiPlanar(frame, stride);
        EXPECT_EQ(buffer->bytesPerRowOfPlane(0), stride);
        buffer->lockBaseAddress(PixelBufferLockFlags::readOnly);
        EXPECT_EQ(cv::norm(copyLuma(*buffer), frame, cv::NORM_INF), 0.0) << stride;
        buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly);
    }
    // 639 is one byte short of a 640-pixel row.
    EXPECT_THROW(PixelBuffer::makeBiPlanar(frame, 639), std::invalid_argument);
    // A 4×3 frame is not the buffer's frame size, and a three-channel frame is not grey.
    EXPECT_THROW(PixelBuffer::makeBiPlanar(cv::Mat(3, 4, CV_8UC1)), std::invalid_argument);
    EXPECT_THROW(PixelBuffer::makeBiPlanar(cv::Mat(4, 4, CV_8UC3)), std::invalid_argument);
}

TEST_F(PixelBufferTest, BaseAddressesExistOnlyWhileLocked) {
    auto buffer = PixelBuffer::makeBiPlanar(pattern());
    EXPECT_EQ(buffer->baseAddressOfPlane(0), nullptr);
    // unlockBaseAddress returns false when no lock is held.
    EXPECT_FALSE(buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly)) << "not locked";
    buffer->lockBaseAddress(PixelBufferLockFlags::readOnly);
    buffer->lockBaseAddress(PixelBufferLockFlags::readOnly);
    // Locks nest and are counted, so two locks need two unlocks.
    EXPECT_EQ(buffer->lockCount(), 2);
    EXPECT_NE(buffer->baseAddressOfPlane(0), nullptr);
    // The buffer has only planes 0 and 1, so asking for plane 2 gives null even while locked.
    EXPECT_EQ(buffer->baseAddressOfPlane(2), nullptr) << "there are two planes";
    buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly);
    EXPECT_NE(buffer->baseAddressOfPlane(0), nullptr) << "still locked once";
    buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly);
    EXPECT_EQ(buffer->baseAddressOfPlane(0), nullptr);
    EXPECT_EQ(buffer->lockCount(), 0);
}

TEST_F(PixelBufferTest, VideoRangeMapsTheLumaInto16To235) {
    cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(0));
    frame.at<std::uint8_t>(0, 1) = 255;
    frame.at<std::uint8_t>(0, 2) = 128;
    auto buffer = PixelBuffer::makeBiPlanar(frame, 0, PixelFormatType::yuv420BiPlanarVideoRange);
    buffer->lockBaseAddress(PixelBufferLockFlags::readOnly);
    const std::uint8_t* luma = buffer->baseAddressOfPlane(0);
    EXPECT_EQ(luma[0], 16);
    EXPECT_EQ(luma[1], 235);
    // Video range maps 0 to 255 onto 16 to 235. So 255 gives 16 + 219 = 235, and 128 gives 16 +
    // 128 × 219 / 255 ≈ 125.9, which rounds to 126.
    EXPECT_EQ(luma[2], 126);
    buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly);
}

TEST_F(PixelBufferTest, SampleBufferHandsOutCopiesOfItsAttachments) {
    nlohmann::json attachments = {{av::exifDictionaryKey, {{av::exifFocalLengthKey, 2.71}}}};
    // The sample has no image buffer, so imageBuffer() is null.
    auto sample = av::SampleBuffer::make(nullptr, attachments, av::Time(1, 30));
    EXPECT_EQ(sample->imageBuffer(), nullptr);
    EXPECT_EQ(sample->presentationTimeStamp(), av::Time(1, 30));
    auto copy = sample->attachments(av::AttachmentMode::shouldPropagate);
    EXPECT_EQ(copy[av::exifDictionaryKey][av::exifFocalLengthKey], 2.71);
    // The change goes into the copy only, and the next line shows the sample's own attachments are
    // unchanged.
    copy[av::exifDictionaryKey] = "changed";
    EXPECT_EQ(sample->attachments(av::AttachmentMode::shouldPropagate), attachments);
    // Attachments that are not meant to propagate come back empty, because none were stored that
    // way.
    EXPECT_TRUE(sample->attachments(av::AttachmentMode::shouldNotPropagate).empty());
    // Attachments that are not a JSON object still come back as an object.
    EXPECT_TRUE(av::SampleBuffer::make(nullptr, "not a dictionary", av::Time())
                    ->attachments(av::AttachmentMode::shouldPropagate)
                    .is_object());
}

// What a consumer made of a buffer's pixels stays good while its content number does: reading
// keeps it, anything that may write changes it, at the lock and again at the unlock (what was
// written in between is a content of its own), and no two buffers share one.
TEST_F(PixelBufferTest, TheContentNumberChangesWheneverThePixelsMay) {
    auto buffer = PixelBuffer::makeBiPlanar(pattern());
    const auto made = buffer->contentId();
    // Another buffer made from the same pixels still gets its own content number.
    EXPECT_NE(PixelBuffer::makeBiPlanar(pattern())->contentId(), made);

    buffer->lockBaseAddress(PixelBufferLockFlags::readOnly);
    buffer->unlockBaseAddress(PixelBufferLockFlags::readOnly);
    EXPECT_EQ(buffer->contentId(), made);

    buffer->lockBaseAddress(PixelBufferLockFlags::none);
    const auto locked = buffer->contentId();
    // A lock for writing changes the number as soon as it is taken.
    EXPECT_NE(locked, made);
    buffer->unlockBaseAddress(PixelBufferLockFlags::none);
    // Unlocking changes it again, so the number seen while locked is not trusted afterwards.
    EXPECT_NE(buffer->contentId(), locked);
    EXPECT_NE(buffer->contentId(), made);

    const auto unlocked = buffer->contentId();
    // An unlock that fails because nothing is locked leaves the number as it was.
    EXPECT_FALSE(buffer->unlockBaseAddress(PixelBufferLockFlags::none)) << "not locked";
    EXPECT_EQ(buffer->contentId(), unlocked);
}

}  // namespace
