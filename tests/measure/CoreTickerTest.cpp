#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"
#include "vantelo/measure/LightSources.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

constexpr double kTickerNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTickerInf = std::numeric_limits<double>::infinity();
constexpr double kTick = 0.04;  // s

// Every notification of one centre, with its tick-counter object.
struct Posted {
    std::string name;
    std::optional<std::int64_t> tick;
    bool operator==(const Posted&) const = default;
};

class PostRecorder {
public:
    explicit PostRecorder(foundation::NotificationCenter& center)
        : token_(center.addObserver("", [this](const foundation::Notification& n) {
              posts.push_back({n.name, n.intObject()});
          })) {}
    std::vector<Posted> posts;

private:
    foundation::Observation token_;
};

std::shared_ptr<const ui::Image> tickerFrame(cv::Mat bitmap) {
    return ui::Image::make(std::move(bitmap), 1.0, ui::ImageOrientation::leftMirrored);
}

// Uniform: no gradient at all, as through paper.
std::shared_ptr<const ui::Image> diffusedFrame() { return tickerFrame(cv::Mat(480, 640, CV_8UC1, cv::Scalar(90))); }

// Vertical bars eight pixels wide: strong gradients everywhere, as of a lamp seen directly.
std::shared_ptr<const ui::Image> sharpFrame() {
    cv::Mat bars(480, 640, CV_8UC1);
    for (int col = 0; col < bars.cols; ++col) bars.col(col).setTo((col / 8) % 2 ? 240 : 20);
    return tickerFrame(std::move(bars));
}

class CoreTickerTest : public ::testing::Test {
protected:
    CoreTickerTest() {
        DeviceCalibrationService::shared().deviceCalibration = DeviceCalibrations::forId(DeviceCalibrationId::iPhone14);
    }

    // Ticks as the timer gives them: 0.04 s of virtual time each.
    void ticks(int count) { env.advanceBy(kTick * count); }

    // Feeds the same per-frame illuminance before each of `count` ticks.
    void tickWithLux(double calculatedLux, int count = 1) {
        for (int i = 0; i < count; ++i) {
            core->calculatedLux = calculatedLux;
            ticks(1);
        }
    }

    test::TestEnvironment env;
    std::unique_ptr<Core> core = std::make_unique<Core>(std::make_shared<CoreUserDefaults>(), "test");
};

TEST_F(CoreTickerTest, OneSecondOfVirtualTimeIsTwentyFiveTicksInPhase) {
    PostRecorder recorder(core->notifications);
    env.advanceBy(1.0);
    EXPECT_EQ(core->tickCounter, 0);
    int per25 = 0;
    for (const auto& p : recorder.posts) per25 += p.name == NotificationName::coreUpdated25Fps;
    EXPECT_EQ(per25, 25);

    // Ten seconds later the phase has not drifted: still exactly 25 per second.
    env.advanceBy(10.0);
    EXPECT_EQ(core->tickCounter, 0);
    per25 = 0;
    for (const auto& p : recorder.posts) per25 += p.name == NotificationName::coreUpdated25Fps;
    EXPECT_EQ(per25, 275);
}

TEST_F(CoreTickerTest, NotificationScheduleOverASecond) {
    struct Case {
        int customEveryNTicks;
        std::vector<int> customTicks;
    };
    const Case cases[] = {
        {5, {5, 10, 15, 20, 0}},
        {7, {7, 14, 21, 0}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0}},
        {25, {0}},
        // Values nobody should set are clamped to 1 to 25, never a modulo by zero.
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0}},
        {-4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0}},
        {100, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customEveryNTicks);
        core = std::make_unique<Core>(std::make_shared<CoreUserDefaults>(), "test");
        core->customUpdateEveryNTicks = c.customEveryNTicks;
        PostRecorder recorder(core->notifications);
        ticks(25);

        const std::set<int> fiveHzTicks{5, 10, 15, 20, 0};
        std::vector<Posted> expected;
        std::size_t nextCustom = 0;
        for (int tick = 1; tick <= 25; ++tick) {
            const int counter = tick % 25;
            if (fiveHzTicks.contains(counter)) expected.push_back({NotificationName::coreUpdated5Fps, counter});
            expected.push_back({NotificationName::coreUpdated25Fps, counter});
            if (nextCustom < c.customTicks.size() && c.customTicks[nextCustom] == counter) {
                expected.push_back({NotificationName::coreUpdatedCustomFps, counter});
                ++nextCustom;
            }
        }
        EXPECT_EQ(recorder.posts, expected);
    }
}

TEST_F(CoreTickerTest, FirstTickIsCounterOneWithoutFiveHertzWork) {
    PostRecorder recorder(core->notifications);
    core->calculatedLux = 42;  // what the history will record
    ticks(1);
    EXPECT_EQ(core->tickCounter, 1);
    EXPECT_EQ(recorder.posts, (std::vector<Posted>{{NotificationName::coreUpdated25Fps, 1}}));
    EXPECT_TRUE(core->advancedReadingLuxArray.empty());
    ticks(4);
    EXPECT_EQ(core->tickCounter, 5);
    EXPECT_EQ(core->advancedReadingLuxArray.size(), 1u);
}

TEST_F(CoreTickerTest, SmoothingIsAOneSecondMeanThatSkipsNaN) {
    tickWithLux(kTickerNaN, 3);
    EXPECT_TRUE(std::isnan(core->lux)) << "no sample yet: no reading";
    EXPECT_TRUE(std::isnan(core->ppfd));
    EXPECT_TRUE(core->luxFilterArray.empty());

    tickWithLux(100, 30);
    tickWithLux(kTickerNaN);
    EXPECT_EQ(core->lux, 100);
    EXPECT_EQ(core->luxFilterArray.size(), 25u);

    // The window is exactly 25 samples: one 125 among 24 hundreds moves the mean by one.
    tickWithLux(125);
    EXPECT_EQ(core->lux, 101);
    EXPECT_DOUBLE_EQ(core->fc, 9.3829);
}

TEST_F(CoreTickerTest, CapsLimitIlluminanceAndPpfd) {
    // Worked by hand with the default light source ("cfl", 0.0169 PPFD per lux): each sample's
    // PPFD is capped at 3000 before the mean, the mean illuminance at 200000 after it.
    struct Case {
        std::vector<double> samples;  // lux
        double lux;
        double fc;
        double ppfd;  // µmol/m²/s
    };
    const Case cases[] = {
        {{300000, 100000}, 200000, 18580, 2345},        // PPFD (3000 + 1690) / 2
        {{250000}, 200000, 18580, 3000},
        {{199999}, 199999, 18579.9071, 3000},           // 3379.9831 capped
        {{kTickerInf}, 200000, 18580, 3000},
        {{kTickerInf, 100}, 200000, 18580, 1500.845},         // (3000 + 1.69) / 2
        {{100000, 100}, 50050, 4649.645, 845.845},      // below both caps
    };
    for (const auto& c : cases) {
        core = std::make_unique<Core>(std::make_shared<CoreUserDefaults>(), "test");
        for (double sample : c.samples) tickWithLux(sample);
        EXPECT_EQ(core->lux, c.lux);
        EXPECT_DOUBLE_EQ(core->fc, c.fc);
        EXPECT_DOUBLE_EQ(core->ppfd, c.ppfd);
    }
}

TEST_F(CoreTickerTest, DliIsPpfdOverTheLightHours) {
    // 500 µmol/m²/s over the light hours, in mol/m²/day: 500 × hours × 3600 / 1 000 000.
    const std::pair<double, double> table[] = {{18, 32.4}, {12, 21.6}, {24, 43.2}, {0.5, 0.9}};
    core->setActiveLightSource(LightSources::byKey("hal"));  // 0.035 µmol/m²/s per lux
    for (const auto& [hours, dli] : table) {
        SCOPED_TRACE(hours);
        core->setDliHours(hours);
        tickWithLux(500 / 0.035, 25);
        EXPECT_NEAR(core->ppfd, 500, 1e-9);
        EXPECT_NEAR(core->dli, dli, 1e-12);
    }
}

TEST_F(CoreTickerTest, PpfdFactorFollowsLightSourceDiffuserAndColourTemperature) {
    struct Case {
        const char* key;
        Diffuser diffuser;
        double cct;    // K
        double lux;
        double ppfd;   // µmol/m²/s
    };
    const Case cases[] = {
        {"led_fs", Diffuser::PAP_80, 2750, 1000, 17.75},
        {"led_fs", Diffuser::PAP_80, 3400, 1000, 18.5},
        {"led_fs", Diffuser::PAP_80, 2000, 1000, 17.5},
        {"led_fs", Diffuser::PAP_80, 5000, 1000, 19},
        {"led_fs", Diffuser::PAP_80, kTickerNaN, 1000, 19},
        {"led_fs", Diffuser::ACCESSORY, 2750, 1000, 16.4},
        {"led_fs", Diffuser::ACCESSORY, kTickerNaN, 1000, 16.4},
        {"led_rb", Diffuser::PAP_80, 4000, 200000, 3000},
        {"led_rb", Diffuser::PAP_80, 4000, 1000, 39},
        {"sun", Diffuser::ACCESSORY, 5500, 1000, 18},
        {"sun", Diffuser::PAP_80, 5500, 1000, 19.6},
        {"cfl", Diffuser::PAP_80, 4000, kTickerInf, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.cct));
        core->setActiveLightSource(LightSources::byKey(c.key));
        core->setDiffuser(c.diffuser);
        core->cct = c.cct;
        EXPECT_NEAR(core->ppfdForLux(c.lux), c.ppfd, 1e-9);
    }
    EXPECT_TRUE(std::isnan(core->ppfdForLux(kTickerNaN)));
}

TEST_F(CoreTickerTest, PerSamplePpfdUsesThePreviousTicksColourTemperature) {
    core->setActiveLightSource(LightSources::byKey("led_fs"));
    core->cctFilterArray = {2750};  // what the last tick smoothed
    core->cct = 2750;
    tickWithLux(1000);
    // No camera: this tick adds no colour temperature, and its PPFD used 2750 K.
    EXPECT_NEAR(core->ppfdFilterArray.back(), 17.75, 1e-9);
    EXPECT_EQ(core->cct, 2750);
}

TEST_F(CoreTickerTest, HistoryRecordsThePreviousTicksReadingsFiveTimesASecondUpToNineHundred) {
    tickWithLux(10, 4);
    tickWithLux(20);  // counter 5: the history takes lux before this tick's sample
    ASSERT_EQ(core->advancedReadingLuxArray.size(), 1u);
    EXPECT_EQ(core->advancedReadingLuxArray[0], 10);
    EXPECT_TRUE(core->advancedReadingCctArray.empty()) << "NaN colour temperature is not recorded";

    // Three minutes fill it; more keeps the newest 900. Worked by hand: the samples climb by one
    // each second, so the one-second mean climbs by 0.04 a tick and 0.2 an entry. The last tick
    // (counter 5) records the mean of one sample of 188 and 24 of 189, 188.96; 900 entries back
    // from it the oldest one kept is 9.16 (21 samples of 9 and 4 of 10).
    for (int tick = 0; tick < 190 * 25; ++tick) tickWithLux(tick / 25);
    const std::vector<double>& history = core->advancedReadingLuxArray;
    ASSERT_EQ(history.size(), 900u);
    EXPECT_DOUBLE_EQ(history.front(), 9.16);
    EXPECT_DOUBLE_EQ(history[1], 9.36);
    EXPECT_DOUBLE_EQ(history[450], 99.16);
    EXPECT_DOUBLE_EQ(history.back(), 188.96);
    for (std::size_t k = 1; k < history.size(); ++k) {
        ASSERT_NEAR(history[k] - history[k - 1], 0.2, 1e-9) << "entry " << k;
    }
}

TEST_F(CoreTickerTest, MeanAndAppendBounded) {
    EXPECT_TRUE(std::isnan(Core::mean({})));
    EXPECT_EQ(Core::mean({1, 2, 3, 4}), 2.5);
    EXPECT_EQ(Core::mean({1, kTickerInf}), kTickerInf);
    EXPECT_TRUE(std::isnan(Core::mean({kTickerInf, -kTickerInf})));
    // Summed in list order: 1e16 + 1 + 1 loses both ones.
    EXPECT_EQ(Core::mean({1e16, 1, 1}), 1e16 / 3);

    std::vector<double> values;
    Core::appendBounded(3, values, kTickerNaN);
    EXPECT_TRUE(values.empty());
    for (double v : {1.0, 2.0, kTickerInf, 4.0}) Core::appendBounded(3, values, v);
    EXPECT_EQ(values, (std::vector<double>{2, kTickerInf, 4}));
    Core::appendBounded(0, values, 5);
    EXPECT_TRUE(values.empty());
    Core::appendBounded(-2, values, 5);
    EXPECT_TRUE(values.empty());
}

TEST_F(CoreTickerTest, UpdateEveryNTicksTable) {
    const std::pair<int, int> table[] = {
        {1, 25}, {2, 13}, {3, 9},  {4, 7},  {5, 5},  {6, 5},  {7, 4},  {8, 4},  {9, 3},
        {10, 3}, {11, 3}, {12, 3}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2},
        {19, 2}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 1},
        // Rates the remote control refuses are taken as the nearest it accepts.
        {0, 25}, {-1, 25}, {std::numeric_limits<int>::min(), 25}, {26, 1}, {100, 1},
        {std::numeric_limits<int>::max(), 1},
    };
    for (const auto& [rate, ticks] : table) EXPECT_EQ(Core::updateEveryNTicks(rate), ticks) << "rate " << rate;
}

TEST_F(CoreTickerTest, DiffuserVotesNeedThreeInARowToChange) {
    core->I_lin = 1.0;
    struct Step {
        float blurriness;
        std::optional<bool> isDiffused;
    };
    const Step steps[] = {
        {2.3f, true},  // undecided: the first "diffused" vote agrees with the initial votes
        {2.1f, true},  {2.1f, true},  {2.1f, false},
        {2.3f, false}, {2.3f, false}, {2.1f, false},  // a sharp vote in between restarts the count
        {2.3f, false}, {2.3f, false}, {2.3f, true},
        {2.2f, true},  {2.2f, true},  {2.2f, false},  // the threshold itself is "not diffused"
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& step : steps) {
        core->detectDiffuser(step.blurriness);
        EXPECT_EQ(core->isDiffused, step.isDiffused) << "after " << step.blurriness;
        EXPECT_EQ(core->diffusedFilterArray.size(), 3u);
    }
}

TEST_F(CoreTickerTest, DiffuserVoteNeedsEnoughLight) {
    struct Case {
        std::optional<bool> isDiffused;
        double I_lin;
        bool votes;
    };
    const Case cases[] = {
        {true, 0.15, false}, {true, 0.2, true},  {false, 0.15, true}, {false, 0.09, false},
        {std::nullopt, 0.09, false}, {std::nullopt, 0.1, true}, {true, kTickerNaN, true}, {false, kTickerNaN, true},
    };
    for (const auto& c : cases) {
        core->isDiffused = c.isDiffused;
        core->diffusedFilterArray = {true, false, true};
        core->I_lin = c.I_lin;
        core->detectDiffuser(1.0f);
        EXPECT_EQ(core->diffusedFilterArray, c.votes ? (std::vector<bool>{false, true, false})
                                                      : (std::vector<bool>{true, false, true}))
            << "I_lin " << c.I_lin;
    }
}

TEST_F(CoreTickerTest, OnceASecondTheFrameDecidesTheDiffuserAndFramesAreCounted) {
    core->I_lin = 1.0;
    core->imgCounter = 17;
    core->image = sharpFrame();
    ticks(24);
    EXPECT_EQ(core->fps, 0);
    EXPECT_EQ(core->diffusedFilterArray, (std::vector<bool>{true, true, true}));
    ticks(1);
    EXPECT_EQ(core->fps, 17);
    EXPECT_EQ(core->imgCounter, 0);
    EXPECT_EQ(core->diffusedFilterArray, (std::vector<bool>{true, true, false}));
    ticks(50);
    EXPECT_EQ(core->isDiffused, false);

    core->image = diffusedFrame();
    ticks(25);
    EXPECT_EQ(core->isDiffused, false) << "one vote is not enough to change back";
    ticks(50);
    EXPECT_EQ(core->isDiffused, true);

    // Switched off, or without a frame, no vote is taken.
    core->setDiffuserDetectionEnabled(false);
    core->image = sharpFrame();
    ticks(75);
    EXPECT_EQ(core->isDiffused, true);
    core->setDiffuserDetectionEnabled(true);
    core->image = nullptr;
    ticks(75);
    EXPECT_EQ(core->isDiffused, true);
}

TEST_F(CoreTickerTest, SetDiffuserAlwaysResetsTheUserCalibration) {
    auto& store = foundation::UserDefaults::standard();
    int changes = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::diffuserTypeChanged, [&](const foundation::Notification& n) {
            ++changes;
            EXPECT_FALSE(n.object.has_value());
        });
    for (Diffuser d : {Diffuser::ACCESSORY, Diffuser::ACCESSORY, Diffuser::PAP_80}) {
        core->setUserCalibrationFactor(1.3);
        core->setUserCalibrationEnabled(true);
        core->setDiffuser(d);
        EXPECT_EQ(core->diffuser(), d);
        EXPECT_EQ(store.integer("eyMB8lxc31"), rawValue(d));
        EXPECT_FALSE(core->isUserCalibrationEnabled());
        EXPECT_EQ(core->userCalibrationFactor(), 1.0);
        EXPECT_FALSE(store.boolValue("userCalibrationEnabled"));
        EXPECT_EQ(store.doubleValue("userCalibrationFactor"), 1.0);
    }
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace vantelo
