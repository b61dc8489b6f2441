/*
 * Checks the image codec against the shipped resources, round trips, damaged input and matrices
 * that no file can hold. decode wraps a string's bytes as an unsigned byte span for decodeImage,
 * and decodeResource first reads a file under the source tree's resources folder. Decoding and
 * encoding report failure by throwing ImageCodecError, which the last two tests rely on.
 */
#include "platform/ui/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

cv::Mat decode(const std::string& bytes) {
    return decodeImage(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

cv::Mat decodeResource(const std::string& relative) {
    const auto bytes = foundation::readFile(fs::path(VANTELO_SOURCE_DIR) / "resources" / relative);
    // A missing file throws with its path, so the case fails with a message instead of decoding
    // nothing.
    if (!bytes) throw std::runtime_error("missing resource " + relative);
    return decode(*bytes);
}

struct ImageCodecTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
};

// The values the previous general-purpose codec gave for the shipped files: channel order,
// depth and every sample must stay as they were, or the readings would change.
TEST_F(ImageCodecTest, ResourcesDecodeToThePixelsTheyAlwaysHad) {
    struct Case {
        const char* file;
        int type;
        cv::Size size;
        std::vector<std::pair<cv::Point, cv::Scalar>> pixels;  // (x, y) → samples
        cv::Scalar sum;
    };
    const std::vector<Case> cases = {
        {"images/Checkbox-On.png", CV_8UC4, {48, 48},
         {{{0, 0}, {0, 149, 255, 255}}, {{12, 16}, {0, 149, 255, 255}}}, {44370, 361740, 587520, 587520}},
        {"images/Checkbox-Off.png", CV_8UC4, {48, 48},
         {{{0, 0}, {0, 149, 255, 255}}, {{24, 24}, {0, 0, 0, 0}}}, {0, 104896, 179520, 179520}},
        {"images/spider-led-grayscale.png", CV_8UC1, {640, 480},
         {{{0, 0}, {18}}, {{320, 240}, {82}}, {{639, 479}, {13}}, {{160, 160}, {130}}}, {20120464}},
        {"demo/frames/diffused+03.png", CV_8UC1, {160, 120},
         {{{0, 0}, {85}}, {{80, 60}, {208}}, {{159, 119}, {92}}, {{40, 40}, {151}}}, {2833628}},
        {"demo/frames/lifted+06.png", CV_8UC1, {160, 120},
         {{{0, 0}, {143}}, {{80, 60}, {44}}, {{40, 40}, {255}}}, {2539874}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cv::Mat image = decodeResource(c.file);
        ASSERT_EQ(image.type(), c.type);
        ASSERT_EQ(image.size(), c.size);
        for (const auto& [at, expected] : c.pixels) {
            for (int channel = 0; channel < image.channels(); ++channel) {
                // Samples are read straight from the row pointer at x × channels + channel, so the
                // check follows the stored channel order.
                EXPECT_EQ(image.ptr<uchar>(at.y)[at.x * image.channels() + channel], expected[channel])
                    << "(" << at.x << ", " << at.y << ") channel " << channel;
            }
        }
        // The sum for each channel covers every sample, so it catches changes that the few spot
        // checks would miss.
        EXPECT_EQ(cv::sum(image), c.sum);
    }
}

TEST_F(ImageCodecTest, WrittenImagesReadBackAsTheyWere) {
    cv::Mat grey(7, 5, CV_8UC1);
    cv::Mat bgr(3, 9, CV_8UC3);
    cv::Mat bgra(4, 4, CV_8UC4);
    cv::Mat deep(6, 2, CV_16UC3);
    // Random content in each type, including 16-bit samples up to 65535, for one, three and four
    // channels.
    cv::randu(grey, 0, 256);
    cv::randu(bgr, 0, 256);
    cv::randu(bgra, 0, 256);
    cv::randu(deep, 0, 65536);
    for (const cv::Mat& image : {grey, bgr, bgra, deep}) {
        const cv::Mat back = decode(encodePng(image));
        ASSERT_EQ(back.type(), image.type());
        // An infinity norm of zero means every sample came back equal, and with the matching type
        // this shows PNG is lossless for all four matrices.
        EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0) << "type " << image.type();
    }
    const cv::Mat photo = decode(encodeJpeg(cv::Mat(16, 16, CV_8UC3, cv::Scalar(90, 60, 30))));
    ASSERT_EQ(photo.type(), CV_8UC3);
    // JPEG is lossy, so a flat 16 × 16 patch is compared within 2, and the channel order must stay
    // blue, green, red.
    EXPECT_NEAR(photo.at<cv::Vec3b>(8, 8)[0], 90, 2) << "blue stays first";
    EXPECT_NEAR(photo.at<cv::Vec3b>(8, 8)[2], 30, 2);
}

TEST_F(ImageCodecTest, DamagedOrForeignDataIsAnErrorNotACrash) {
    const std::string png = encodePng(cv::Mat(32, 32, CV_8UC3, cv::Scalar(1, 2, 3)));
    const std::string jpeg = encodeJpeg(cv::Mat(32, 32, CV_8UC1, cv::Scalar(7)));
    std::string hugePng = png;
    hugePng.replace(16, 8, std::string("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8));  // width and height in IHDR
    std::string corruptJpeg = jpeg;
    corruptJpeg.replace(2, 4, "\xff\xc0\x00\x02");  // a frame header too short to hold anything
    // Each input must end in ImageCodecError, whether it is not an image at all, is cut short, or
    // carries altered header bytes.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"text", "not an image"},
        {"a BMP", "BM\x36\x00\x00\x00"},
        {"only the PNG signature", png.substr(0, 8)},
        {"a PNG cut in half", png.substr(0, png.size() / 2)},
        {"a PNG whose header checksum is wrong", hugePng},
        {"only the JPEG signature", jpeg.substr(0, 3)},
        {"a JPEG cut short", jpeg.substr(0, 20)},
        {"a JPEG with a broken frame header", corruptJpeg},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_THROW(decode(bytes), ImageCodecError) << what;
    }
}

TEST_F(ImageCodecTest, MatricesNoFileCanHoldAreRefused) {
    // The PNG encoder refuses float samples, two channels and an empty matrix, and the JPEG
    // encoder refuses four channels.
    EXPECT_THROW(encodePng(cv::Mat(2, 2, CV_32FC1, cv::Scalar(0))), ImageCodecError);
    EXPECT_THROW(encodePng(cv::Mat(2, 2, CV_8UC2, cv::Scalar(0))), ImageCodecError);
    EXPECT_THROW(encodePng(cv::Mat()), ImageCodecError);
    EXPECT_THROW(encodeJpeg(cv::Mat(2, 2, CV_8UC4, cv::Scalar(0))), ImageCodecError);
}

}  // namespace
}  // namespace ui
