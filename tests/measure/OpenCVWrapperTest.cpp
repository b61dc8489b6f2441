#include "vantelo/measure/OpenCVWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/TestEnvironment.h"

namespace vantelo {
namespace {

constexpr int kFrameRows = 480;  // the luma plane is 640 × 480, stored as 480 rows of 640
constexpr int kFrameCols = 640;

// A camera frame as the engine receives it: leftMirrored, scale 1, 480 × 640 points.
std::shared_ptr<const ui::Image> frame(const cv::Mat& luma, double scale = 1.0,
                                       ui::ImageOrientation orientation = ui::ImageOrientation::leftMirrored) {
    return ui::Image::make(luma, scale, orientation);
}

cv::Mat uniform(int rows, int cols, int value) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(value)); }

// Left half of the columns 0, right half 255.
cv::Mat halfBlackHalfWhite() {
    cv::Mat luma = uniform(kFrameRows, kFrameCols, 0);
    luma.colRange(kFrameCols / 2, kFrameCols).setTo(255);
    return luma;
}

// Sum of squared 3 × 3 Sobel derivatives, computed directly with the mirrored border
// (…, 2, 1 | 0, 1, 2, … | n-2, n-3, …) that OpenCV uses by default.
struct GradientEnergy {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

GradientEnergy referenceGradientEnergy(const cv::Mat& luma) {
    const auto mirror = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); };
    const auto at = [&](int r, int c) {
        return static_cast<std::int64_t>(luma.at<std::uint8_t>(mirror(r, luma.rows), mirror(c, luma.cols)));
    };
    GradientEnergy energy;
    for (int r = 0; r < luma.rows; ++r) {
        for (int c = 0; c < luma.cols; ++c) {
            const std::int64_t gx = (at(r - 1, c + 1) + 2 * at(r, c + 1) + at(r + 1, c + 1)) -
                                    (at(r - 1, c - 1) + 2 * at(r, c - 1) + at(r + 1, c - 1));
            const std::int64_t gy = (at(r + 1, c - 1) + 2 * at(r + 1, c) + at(r + 1, c + 1)) -
                                    (at(r - 1, c - 1) + 2 * at(r - 1, c) + at(r - 1, c + 1));
            energy.x += gx * gx;
            energy.y += gy * gy;
        }
    }
    return energy;
}

float referenceBlurriness(const cv::Mat& luma) {
    const GradientEnergy energy = referenceGradientEnergy(luma);
    const double meanSquare = static_cast<double>(energy.x + energy.y) / (luma.rows * luma.cols);
    return static_cast<float>(1000.0 / (meanSquare + 0.000001));
}

class OpenCVWrapperTest : public ::testing::Test {
protected:
    test::TestEnvironment environment;
};

TEST_F(OpenCVWrapperTest, UniformFrameIsOneFifthBrightAndPerfectlyBlurred) {
    const auto image = frame(uniform(kFrameRows, kFrameCols, 51));
    for (const double ratio : {0.0, 0.1, 0.25, 0.5, 0.9}) {
        EXPECT_DOUBLE_EQ(OpenCVWrapper::meanY(*image, ratio), 0.2) << "ratio " << ratio;
    }
    // No gradient anywhere, the mirrored border included: 1000 / 0.000001.
    EXPECT_EQ(OpenCVWrapper::blurriness(*image), 1e9f);
    const auto marked = OpenCVWrapper::showLightAsWhite(*image);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(cv::countNonZero(marked->mat()), 0);
}

TEST_F(OpenCVWrapperTest, HalfWhiteFrameIsHalfBrightAndMarksItsRightHalf) {
    const auto image = frame(halfBlackHalfWhite());
    EXPECT_DOUBLE_EQ(OpenCVWrapper::meanY(*image, 0), 0.5);

    const auto marked = OpenCVWrapper::showLightAsWhite(*image);
    ASSERT_NE(marked, nullptr);
    ASSERT_EQ(marked->mat().type(), CV_8UC1);
    ASSERT_EQ(marked->mat().size(), cv::Size(kFrameCols, kFrameRows));
    const cv::Mat left = marked->mat().colRange(0, kFrameCols / 2);
    const cv::Mat right = marked->mat().colRange(kFrameCols / 2, kFrameCols);
    EXPECT_EQ(cv::countNonZero(left), 0);
    EXPECT_EQ(cv::countNonZero(right != 127), 0) << "bright pixels are marked 127, not 255";
}

// The region's columns come from the frame's height in points (640) and its rows from its width
// (480); painting exactly the expected region and its complement catches a region that is
// swapped, too large or too small.
TEST_F(OpenCVWrapperTest, MeanYMeasuresTheCentredRegionOfTheTurnedFrame) {
    struct Case {
        double ratio;
        cv::Rect region;
    };
    for (const Case& c : {Case{0.1, {32, 24, 576, 432}}, Case{0.5, {160, 120, 320, 240}},
                          Case{0.0, {0, 0, kFrameCols, kFrameRows}}}) {
        cv::Mat darkInside = uniform(kFrameRows, kFrameCols, 255);
        darkInside(c.region).setTo(0);
        EXPECT_EQ(OpenCVWrapper::meanY(*frame(darkInside), c.ratio), 0.0) << "ratio " << c.ratio;

        cv::Mat brightInside = uniform(kFrameRows, kFrameCols, 0);
        brightInside(c.region).setTo(255);
        EXPECT_DOUBLE_EQ(OpenCVWrapper::meanY(*frame(brightInside), c.ratio), 1.0) << "ratio " << c.ratio;
    }
}

TEST_F(OpenCVWrapperTest, MeanYRegionFollowsPointsNotPixels) {
    // At scale 2 the frame is 240 × 320 points: ratio 0.1 leaves x 16, y 12, width 288, height 216.
    cv::Mat luma = uniform(kFrameRows, kFrameCols, 0);
    luma(cv::Rect(16, 12, 288, 216)).setTo(255);
    EXPECT_DOUBLE_EQ(OpenCVWrapper::meanY(*frame(luma, 2.0), 0.1), 1.0);
}

TEST_F(OpenCVWrapperTest, MeanYOfAnUprightImageMeasuresThePartOfTheRegionThatExists) {
    // Upright, the region (24, 32, 432, 576) reaches 96 rows past the bitmap's 480; the rows that
    // exist are measured instead of failing.
    cv::Mat luma = uniform(kFrameRows, kFrameCols, 0);
    luma(cv::Rect(24, 32, 432, 448)).setTo(255);
    const auto image = frame(luma, 1.0, ui::ImageOrientation::up);
    EXPECT_DOUBLE_EQ(OpenCVWrapper::meanY(*image, 0.1), 1.0);
}

TEST_F(OpenCVWrapperTest, MeanYWithoutARegionIsZeroOrNaN) {
    const auto image = frame(uniform(kFrameRows, kFrameCols, 200));
    EXPECT_EQ(OpenCVWrapper::meanY(*image, 1.0), 0.0);
    EXPECT_EQ(OpenCVWrapper::meanY(*image, 3.0), 0.0);
    EXPECT_TRUE(std::isnan(OpenCVWrapper::meanY(*image, std::nan(""))));
    EXPECT_TRUE(std::isnan(OpenCVWrapper::meanY(*image, INFINITY)));
}

// A step of 255 gives a derivative of 1020 on the two pixels either side of it in every row (or
// column) across it. Sixteen such pixels make the L2 norm 4 × 1020 exactly, so the whole chain
// is exact: 16 × 1020² / 48 = 346 800, and 1000 / 346 800.000001 rounds to the float
// 0.0028835062.
TEST_F(OpenCVWrapperTest, BlurrinessOfAStepIsExact) {
    cv::Mat vertical = uniform(8, 6, 0);
    vertical.colRange(3, 6).setTo(255);
    cv::Mat horizontal = uniform(6, 8, 0);
    horizontal.rowRange(3, 6).setTo(255);
    const float expected = 0.002883506240323186f;
    for (const cv::Mat& luma : {vertical, horizontal}) {
        EXPECT_EQ(OpenCVWrapper::blurriness(*frame(luma)), expected) << luma.rows << " x " << luma.cols;
    }
}

TEST_F(OpenCVWrapperTest, BlurrinessMatchesADirectComputationOfTheGradients) {
    cv::Mat textured(kFrameRows, kFrameCols, CV_8UC1);
    cv::RNG random(20240611);
    random.fill(textured, cv::RNG::UNIFORM, 0, 256);
    cv::Mat ramp(kFrameRows, kFrameCols, CV_8UC1);
    for (int r = 0; r < ramp.rows; ++r) {
        for (int c = 0; c < ramp.cols; ++c) ramp.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>((r + 3 * c) % 256);
    }
    for (const cv::Mat& luma : {textured, ramp}) {
        const float measured = OpenCVWrapper::blurriness(*frame(luma));
        EXPECT_FLOAT_EQ(measured, referenceBlurriness(luma));
        EXPECT_LT(measured, 1.0f);
    }
    // The second call on a frame of the same size reuses the gradient buffers: same answer.
    EXPECT_EQ(OpenCVWrapper::blurriness(*frame(textured)), OpenCVWrapper::blurriness(*frame(textured)));
}

// The threshold is the mean, and a pixel must be above its floor to be marked.
TEST_F(OpenCVWrapperTest, ShowLightAsWhiteMarksPixelsAboveTheFlooredMean) {
    struct Case {
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> marked;
    };
    const std::vector<Case> cases = {
        {{127, 128, 127, 128}, {0, 127, 0, 127}},        // mean 127.5: 127 is not above 127
        {{97, 100, 100, 103}, {0, 0, 0, 127}},           // mean 100: equal is not above
        {{0, 0, 0, 255}, {0, 0, 0, 127}},                // mean 63.75
        {{10, 250, 250, 250}, {0, 127, 127, 127}},       // mean 190
    };
    for (const Case& c : cases) {
        const cv::Mat luma = cv::Mat(c.pixels, true).reshape(1, 2);
        const auto marked = OpenCVWrapper::showLightAsWhite(*frame(luma));
        ASSERT_NE(marked, nullptr);
        const cv::Mat flat = marked->mat().reshape(1, 1);
        EXPECT_EQ(std::vector<std::uint8_t>(flat.begin<std::uint8_t>(), flat.end<std::uint8_t>()), c.marked)
            << "first pixels " << int(c.pixels[0]) << ", " << int(c.pixels[1]);
    }
}

TEST_F(OpenCVWrapperTest, ShowLightAsWhiteKeepsScaleAndOrientationAndLeavesTheInputAlone) {
    struct Case {
        double scale;
        ui::ImageOrientation orientation;
    };
    for (const Case& c : {Case{1.0, ui::ImageOrientation::leftMirrored}, Case{2.0, ui::ImageOrientation::up},
                          Case{3.0, ui::ImageOrientation::right}}) {
        const auto image = frame(halfBlackHalfWhite(), c.scale, c.orientation);
        const auto marked = OpenCVWrapper::showLightAsWhite(*image);
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ(marked->scale(), c.scale);
        EXPECT_EQ(marked->imageOrientation(), c.orientation);
        EXPECT_EQ(marked->size(), image->size());
        EXPECT_EQ(cv::countNonZero(image->mat() != halfBlackHalfWhite()), 0);
    }
}

// The measurements are computed in integers for speed; OpenCV's own functions, as they were
// used before, must give the same results to the bit on every kind of frame.
TEST_F(OpenCVWrapperTest, MeasurementsAgreeWithOpenCVToTheBit) {
    struct Case {
        const char* name;
        cv::Mat luma;
    };
    std::vector<Case> cases;
    cv::RNG random(7);
    for (int seed = 0; seed < 4; ++seed) {
        cv::Mat noise(kFrameRows, kFrameCols, CV_8UC1);
        random.fill(noise, cv::RNG::UNIFORM, 0, seed == 0 ? 256 : 8 + 40 * seed);
        cases.push_back({"noise", noise + seed * 30});
    }
    cv::Mat lamp(kFrameRows, kFrameCols, CV_8UC1);
    for (int r = 0; r < lamp.rows; ++r) {
        for (int c = 0; c < lamp.cols; ++c) {
            const double d = std::hypot(c - 380.0, r - 220.0);
            lamp.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(40 + 180 * std::exp(-d * d / (2 * 90.0 * 90.0)));
        }
    }
    cases.push_back({"lamp", lamp});
    cases.push_back({"half black, half white", halfBlackHalfWhite()});
    cases.push_back({"white", uniform(kFrameRows, kFrameCols, 255)});
    cases.push_back({"black", uniform(kFrameRows, kFrameCols, 0)});
    cv::Mat wide(3, 5000, CV_8UC1);
    random.fill(wide, cv::RNG::UNIFORM, 0, 256);
    cases.push_back({"wider than a chunk", wide});
    cv::Mat small(7, 9, CV_8UC1);
    random.fill(small, cv::RNG::UNIFORM, 0, 256);
    cases.push_back({"small", small});
    cases.push_back({"two by two", small(cv::Rect(3, 2, 2, 2))});
    cases.push_back({"one row", small.row(4)});
    cases.push_back({"one column", small.col(4).clone()});
    cases.push_back({"a view into a larger frame", lamp(cv::Rect(13, 7, 601, 455))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = frame(c.luma);
        // What the image holds (a view becomes a matrix of its own), as OpenCV was given it.
        const cv::Mat& luma = image->mat();
        for (const double ratio : {0.0, 0.1, 0.5, 0.37}) {
            const ui::Size points = image->size();
            const cv::Rect region(static_cast<int>(std::trunc((points.height * ratio) * 0.5)),
                                  static_cast<int>(std::trunc((points.width * ratio) * 0.5)),
                                  static_cast<int>(std::trunc(std::fma(-points.height, ratio, points.height))),
                                  static_cast<int>(std::trunc(std::fma(-points.width, ratio, points.width))));
            const cv::Rect inside = region & cv::Rect(0, 0, luma.cols, luma.rows);
            const double expected = inside.empty() ? 0.0 : cv::mean(luma(inside))[0] / 255.0;
            EXPECT_EQ(OpenCVWrapper::meanY(*image, ratio), expected) << "ratio " << ratio;
        }

        cv::Mat gx;
        cv::Mat gy;
        cv::Sobel(luma, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_DEFAULT);
        cv::Sobel(luma, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_DEFAULT);
        const double a = cv::norm(gx, cv::NORM_L2);
        const double b = cv::norm(gy, cv::NORM_L2);
        const double meanSquare = std::fma(a, a, b * b) / static_cast<double>(luma.rows * luma.cols);
        EXPECT_EQ(OpenCVWrapper::blurriness(*image), static_cast<float>(1000.0 / (meanSquare + 0.000001)));

        cv::Scalar mean;
        cv::Scalar deviation;
        cv::meanStdDev(luma, mean, deviation);
        cv::Mat expectedMarks;
        cv::threshold(luma, expectedMarks, mean[0], 255, cv::THRESH_BINARY);
        expectedMarks.setTo(127, expectedMarks);
        const auto marked = OpenCVWrapper::showLightAsWhite(*image);
        ASSERT_NE(marked, nullptr);
        ASSERT_EQ(marked->mat().size(), luma.size());
        EXPECT_EQ(cv::countNonZero(marked->mat() != expectedMarks), 0);
    }
}

TEST_F(OpenCVWrapperTest, ColourImagesAreMeasuredByTheirLuma) {
    cv::Mat bgra(kFrameRows, kFrameCols, CV_8UC4, cv::Scalar(51, 51, 51, 255));
    const auto image = frame(bgra);
    EXPECT_DOUBLE_EQ(OpenCVWrapper::meanY(*image, 0.1), 0.2);
    EXPECT_EQ(OpenCVWrapper::blurriness(*image), 1e9f);
    const auto marked = OpenCVWrapper::showLightAsWhite(*image);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->mat().type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(marked->mat()), 0);
}

}  // namespace
}  // namespace vantelo
