/*
 * Checks the model that converts between chromaticities, per-channel white balance gains, and a
 * pair of temperature and tint. Standard illuminants and points on the Planckian locus go to gains
 * and back to their temperatures. The D65 and illuminant A gains match rounded reference values,
 * gains the engine can pass stay within the model's range, and gains that describe no light give
 * NaN. A capture device either defers to the model or reports an injected temperature.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/av/CaptureDevice.h"
#include "platform/av/WhiteBalanceModel.h"
#include "tests/support/TestEnvironment.h"

using av::WhiteBalanceGains;
using av::WhiteBalanceModel;

namespace {

struct WhiteBalanceModelTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
};

// One standard light: its chromaticity, the temperature and tint expected back, and how far the
// temperature may stray.
struct Illuminant {
    const char* name;
    WhiteBalanceModel::Chromaticity xy;
    double kelvin;     // its correlated colour temperature
    double tolerance;  // K
    double tint;       // 1000 × Duv: daylight lies above the locus, a tungsten lamp on it
};

TEST_F(WhiteBalanceModelTest, KnownIlluminantsComeOutAtTheirTemperatures) {
    const Illuminant cases[] = {
        {"D65", {0.31271, 0.32902}, 6504, 10, 3.2},
        {"D50", {0.34567, 0.35850}, 5003, 10, 3.2},
        {"A", {0.44757, 0.40745}, 2856, 12, 0.0},
        {"F2 (cool white fluorescent)", {0.37208, 0.37529}, 4230, 12, 1.9},
    };
    for (const auto& c : cases) {
        // Goes from chromaticity to gains and then back, so both directions of the model are
        // tested together.
        const WhiteBalanceGains gains = WhiteBalanceModel::gains(c.xy);
        const auto values = WhiteBalanceModel::temperatureAndTint(gains);
        EXPECT_NEAR(values.temperature, c.kelvin, c.tolerance) << c.name;
        // The tint may be off by 0.3, in units of 1000 × Duv.
        EXPECT_NEAR(values.tint, c.tint, 0.3) << c.name;
    }
}

TEST_F(WhiteBalanceModelTest, GainsOfDaylightAndTungstenAreThoseTheModelDocuments) {
    const WhiteBalanceGains d65 = WhiteBalanceModel::gains({0.31271, 0.32902});
    EXPECT_NEAR(d65.redGain, 2.0, 0.005);
    // For D65 the green gain comes out exactly 1, and the red and blue gains are relative to it.
    EXPECT_EQ(d65.greenGain, 1.0f);
    EXPECT_NEAR(d65.blueGain, 1.667, 0.005);
    const WhiteBalanceGains a = WhiteBalanceModel::gains({0.44757, 0.40745});
    EXPECT_NEAR(a.redGain, 1.18, 0.005);
    EXPECT_NEAR(a.blueGain, 2.79, 0.005);
    // Written the other way: the rounded gains of the documentation give the temperatures.
    EXPECT_NEAR(WhiteBalanceModel::temperatureAndTint({2.0f, 1.0f, 1.67f}).temperature, 6500, 20);
    EXPECT_NEAR(WhiteBalanceModel::temperatureAndTint({1.18f, 1.0f, 2.79f}).temperature, 2850, 20);
}

TEST_F(WhiteBalanceModelTest, PlanckianLightsRoundTripAcrossTheRange) {
    for (double kelvin : {1800.0, 2222.0, 2700.0, 3500.0, 4000.0, 5000.0, 6500.0, 9000.0, 15000.0}) {
        // planckianLocus gives the chromaticity of a black body at the given temperature.
        const auto gains = WhiteBalanceModel::gains(WhiteBalanceModel::planckianLocus(kelvin));
        const auto values = WhiteBalanceModel::temperatureAndTint(gains);
        // Gains are single precision; far up the locus a rounding step is worth more kelvin.
        EXPECT_NEAR(values.temperature, kelvin, kelvin * 2e-4) << kelvin;
        // Points taken from the locus itself must come back with a tint of about zero.
        EXPECT_NEAR(values.tint, 0.0, 0.01) << kelvin;
    }
}

TEST_F(WhiteBalanceModelTest, GainsTheEngineCanPassStayWithinTheModelsRange) {
    // The engine clamps each gain to [1, maxWhiteBalanceGain]; every such triple has a finite
    // temperature within the locus model's range.
    for (float r : {1.0f, 2.5f, 4.0f}) {
        for (float g : {1.0f, 2.5f, 4.0f}) {
            for (float b : {1.0f, 2.5f, 4.0f}) {
                const float t = WhiteBalanceModel::temperatureAndTint({r, g, b}).temperature;
                EXPECT_GE(t, WhiteBalanceModel::minimumTemperature) << r << " " << g << " " << b;
                EXPECT_LE(t, WhiteBalanceModel::maximumTemperature) << r << " " << g << " " << b;
            }
        }
    }
}

TEST_F(WhiteBalanceModelTest, GainsThatDescribeNoLightGiveNaN) {
    // A NaN red gain, a zero green gain, a negative blue gain and an infinite red gain.
    const WhiteBalanceGains cases[] = {{NAN, 1, 2}, {1, 0, 2}, {1, 1, -2}, {INFINITY, 1, 1}};
    for (const auto& gains : cases) {
        const auto values = WhiteBalanceModel::temperatureAndTint(gains);
        EXPECT_TRUE(std::isnan(values.temperature)) << gains.redGain << " " << gains.greenGain << " " << gains.blueGain;
        EXPECT_TRUE(std::isnan(values.tint));
    }
}

TEST_F(WhiteBalanceModelTest, DeviceUsesTheModelUnlessATemperatureIsInjected) {
    // A device made from null is enough to test its use of the model.
    auto device = av::CaptureDevice::make(nullptr);
    const WhiteBalanceGains tungsten{1.18f, 1.0f, 2.79f};
    // With no override, the device returns exactly what the model gives.
    EXPECT_EQ(device->temperatureAndTintValues(tungsten), WhiteBalanceModel::temperatureAndTint(tungsten));
    device->setTemperatureOverride(3500.0f);
    EXPECT_EQ(device->temperatureAndTintValues(tungsten).temperature, 3500.0f);
    // An override replaces the result even for NaN gains, which the model alone turns into NaN.
    EXPECT_EQ(device->temperatureAndTintValues({NAN, NAN, NAN}).temperature, 3500.0f);
    device->setTemperatureOverride(std::nullopt);
    // Clearing the override brings back the model's value for tungsten, about 2850 K.
    EXPECT_NEAR(device->temperatureAndTintValues(tungsten).temperature, 2850, 20);
}

}  // namespace
