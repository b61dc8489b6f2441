/*
 * Checks the bundled demo recording against its own JSON. SetUp reads the same sequence.json
 * twice, as raw JSON and through the recorded frame source, and requires equal frame counts so
 * indices line up. One test checks that frames marked diffused are blurry and lifted ones sharp
 * under a Sobel-based measure. Another recomputes each frame's illuminance and colour temperature
 * from its exposure values and white balance gains and compares them with what the document
 * states. A third keeps the demo folder small on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/av/RecordedFrameSource.h"
#include "platform/av/WhiteBalanceModel.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using av::RecordedFrameSource;

namespace {

// The engine's blurriness of a grey frame: 1000 over the mean squared Sobel gradient.
float blurriness(const cv::Mat& grey) {
    cv::Mat gx, gy;
    // Horizontal and vertical 3×3 Sobel derivatives in float, so negative gradients are kept.
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_DEFAULT);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_DEFAULT);
    const double a = cv::norm(gx, cv::NORM_L2), b = cv::norm(gy, cv::NORM_L2);
    // a² + b² is the sum of all squared gradients, computed with fma; dividing by the pixel count
    // gives the mean.
    const double s = std::fma(a, a, b * b) / static_cast<double>(grey.rows * grey.cols);
    // The 1e-6 term keeps a uniform frame finite: a gradient of 0 gives 1000/1e-6 = 1e9, while a
    // mean of 100 gives 10.
    return static_cast<float>(1000.0 / (s + 0.000001));
}

// The iPhone14 calibration, to check what each frame says it stands for.
double linearIntensity(double x) {
    // Piecewise-linear factor over eight points sorted by x, held flat below the first point and
    // at or above the last.
    const std::pair<double, double> points[] = {
        {0.263, 0.5128205128205128}, {0.357, 0.7692307692307693}, {0.538, 1.0},
        {75.0, 1.0},                 {115.0, 0.8561643835616438}, {213.0, 0.7621951219512195},
        {352.0, 0.7117437722419929}, {500.0, 0.7037297677691766},
    };
    // The last factor is used when no later point is above x, because the loop then ends without a
    // break.
    double factor = points[7].second;
    if (x < points[0].first) {
        factor = points[0].second;
    } else {
        for (int k = 0; k + 1 < 8; ++k) {
            if (x < points[k + 1].first) {
                // Interpolates between points k and k+1. For example, x = 95 lies between 75 and
                // 115, so the factor is 1.0 + 20 × (0.85616 − 1)/40 ≈ 0.928, and the result is
                // about 0.928 × 1.3171 × 95 ≈ 116.1.
                factor = points[k].second + (x - points[k].first) * ((points[k + 1].second - points[k].second) /
                                                                       (points[k + 1].first - points[k].first));
                break;
            }
        }
    }
    return factor * (1.3171 * x);
}

struct DemoSequenceTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    fs::path folder = foundation::resourcesDirectory() / "demo";
    fs::path file = folder / "sequence.json";
    nlohmann::json document;
    std::shared_ptr<RecordedFrameSource> source;

    void SetUp() override {
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        document = nlohmann::json::parse(in);
        source = RecordedFrameSource::load(file);
        // A failed ASSERT in SetUp ends the test before any body code indexes the two lists.
        ASSERT_EQ(source->frames().size(), document["frames"].size());
    }
};

TEST_F(DemoSequenceTest, DiffusedFramesAreBlurryAndLiftedFramesSharp) {
    int diffused = 0, lifted = 0;
    for (std::size_t i = 0; i < source->frames().size(); ++i) {
        const std::string scene = document["frames"][i]["scene"];
        // Frames from the source and entries in the document share an index, as SetUp checked.
        const float b = blurriness(*source->frames()[i].luma);
        if (scene == "diffused") {
            ++diffused;
            EXPECT_GT(b, 10.0f) << "frame " << i << " should read as diffused (above 2.2)";
        } else {
            ASSERT_EQ(scene, "lifted") << i;
            ++lifted;
            EXPECT_LT(b, 1.0f) << "frame " << i << " should read as sharp (below 2.2)";
        }
    }
    // About ten seconds of changing light behind the paper, then long enough without it for the
    // engine's three votes (one a second) to decide.
    EXPECT_GE(diffused * 0.2, 9.5);
    // Frame counts are scaled by 0.2 s each: 48 diffused frames give 9.6 s, and 20 lifted frames
    // give exactly 4 s.
    EXPECT_GE(lifted * 0.2, 4.0);
    // totalDuration is in nanoseconds, so the 12 s bound is converted the same way.
    EXPECT_GE(source->totalDuration(), foundation::secondsToNanoseconds(12.0));
    EXPECT_EQ(document["frames"].back()["scene"], "lifted") << "the diffuser is lifted at the end";
}

TEST_F(DemoSequenceTest, EachFrameStandsForTheIlluminanceItStates) {
    double lowest = INFINITY, highest = 0;
    for (std::size_t i = 0; i < source->frames().size(); ++i) {
        const auto& f = document["frames"][i];
        const auto& v = source->frames()[i].values;
        const double n = v.lensAperture, t = v.exposureDuration.seconds(), s = v.ISO, o = v.exposureTargetOffset;
        // Exposure may not exceed one 1/30 s frame time; the 1e-9 allows for rounding.
        EXPECT_LE(t, 1.0 / 30 + 1e-9) << "at most one frame time, frame " << i;
        EXPECT_GE(s, 23.0) << i;
        // Equal to 2^o × n² / (t × s / 3.125), computed as logarithms.
        const double raw = std::exp2(o) * std::exp2((2 * std::log2(n) - std::log2(t)) - std::log2(s / 3.125));
        // The result is clamped at zero after subtracting the constant, so linearIntensity never
        // gets a negative input.
        const double x = std::max(raw - 0.0001277504483827835, 0.0);
        const double lux = f["diffuserFactor"].get<double>() * linearIntensity(x);
        // The tolerance is relative: 1e-5 of the computed value.
        EXPECT_NEAR(lux, f["illuminance"].get<double>(), 1e-5 * lux) << "frame " << i;
        lowest = std::min(lowest, lux);
        highest = std::max(highest, lux);
        // The gains are those of the stated colour temperature.
        const float kelvin = av::WhiteBalanceModel::temperatureAndTint(v.whiteBalanceGains).temperature;
        EXPECT_NEAR(kelvin, f["cct"].get<double>(), 5.0) << "frame " << i;
    }
    // Compares the brightest frame with the dimmest.
    EXPECT_GT(highest / lowest, 5.0) << "the light changes enough to see";
}

TEST_F(DemoSequenceTest, StaysSmall) {
    std::uintmax_t bytes = 0;
    // Walks the whole demo folder, counting only regular files.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    // 300 KiB, that is 307,200 bytes.
    EXPECT_LT(bytes, 300u * 1024u);
}

}  // namespace
