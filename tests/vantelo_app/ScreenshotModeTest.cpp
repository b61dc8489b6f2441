// Screenshot mode: launched with "automated-screenshots", the application shows fixed content.
// The engine is replaced by one with in-memory settings that measures a still frame, and the
// screens' settings are preset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Image.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/app/AppDelegate.h"
#include "vantelo/app/FastlaneAppConfiguration.h"
#include "vantelo/app/TestCore.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreUserDefaultsMock.h"
#include "vantelo/measure/LightSources.h"

namespace vantelo {
namespace {

using foundation::PropertyValue;

// The tests below take this as the engine timer's period: 1 s holds 25 ticks, 0.2 s holds 5 and
// 0.4 s holds 10.
constexpr double kTick = 0.04;  // s

class ScreenshotModeTest : public ::testing::Test {
protected:
    // Every test runs as an iPhone 14, so values that depend on the device model are the same in
    // each test.
    ScreenshotModeTest() {
        auto& catalogue = device::ModelCatalogue::shared();
        catalogue.setCurrent(*catalogue.byDisplayName("iPhone 14"));
    }

    // Launches as the phone does with the screenshot argument.
    void launchForScreenshots() {
        // The arguments are set before the launch, because the start-up reads them during its last
        // step.
        foundation::ProcessInfo::processInfo().setArguments({"vantelo", FastlaneAppConfiguration::launchArgument});
        // This is the plain AppDelegate, so nothing records steps here.
        ui::launchApplication([] { return std::make_shared<AppDelegate>(); });
    }

    foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    test::TestEnvironment env;
};

TEST_F(ScreenshotModeTest, TheStillFrameSettlesWithinOneSecondAndStays) {
    launchForScreenshots();
    Core& core = Core::shared();
    // ASSERT, because the checks below read measurements of the replacement engine.
    ASSERT_NE(dynamic_cast<TestCore*>(&core), nullptr);
    EXPECT_NEAR(core.I_raw, 657.6086956521742, 1e-9) << "2^(2 log2 2.2 − log2 0.001 − log2(23 / 3.125))";
    EXPECT_EQ(core.activeLightSource().key, "led_fs");

    // The first tick comes before any colour temperature: its PPFD sample uses the LED curve's
    // end, 0.019; every later one 0.018625, the value at 3500 K.
    env.advanceBy(kTick);
    EXPECT_DOUBLE_EQ(core.ppfd, 0.019 * core.calculatedLux);
    EXPECT_EQ(core.cct, 3500);

    // Brings the total to exactly 1 s, which is 25 ticks. ppfd of about 806 is roughly 0.018625 ×
    // 43276.3. dli of about 52.2 is 806 × 18 × 0.0036, with 18 the mode's dli hours. The first
    // tick's 0.019 sample is still counted, hence the tolerance.
    env.advanceBy(1 - kTick);
    EXPECT_EQ(core.luxFilterArray.size(), 25u) << "exactly one timer drives the engine";
    EXPECT_NEAR(core.lux, 43276.3, 0.5);
    EXPECT_NEAR(core.fc, 4020.37, 0.05);
    EXPECT_NEAR(core.ppfd, 806, 1);
    EXPECT_NEAR(core.dli, 52.2, 0.1);
    EXPECT_EQ(core.cct, 3500);
    EXPECT_FALSE(core.isDiffused.has_value()) << "detection is off: the paper's factor applies";

    // Once the first sample has left the window, the readings stay where they are.
    env.advanceBy(1);
    const double lux = core.lux;
    EXPECT_NEAR(core.ppfd, 0.018625 * lux, 1e-9 * lux);
    EXPECT_NEAR(core.dli, 0.018625 * lux * 18 * 0.0036, 1e-9 * lux);
    // Five more seconds on the same still frame leave lux unchanged bit for bit, and the filtered
    // value equals calculatedLux.
    env.advanceBy(5);
    EXPECT_EQ(core.lux, lux);
    EXPECT_EQ(core.calculatedLux, lux);

    // The camera stays off: its permission was never asked for.
    EXPECT_FALSE(CameraService::shared().hasCameraAccess.load().has_value());
    EXPECT_FALSE(CameraService::shared().isRunning);
}

TEST_F(ScreenshotModeTest, ScreensSettingsArePresetOverWhatWasStored) {
    // A user's settings, each different from the preset.
    defaults().setInteger("illuminanceUnit", 0);
    defaults().setBool("hasAcceptedTerms", false);
    defaults().setBool("hasViewedWalkthrough", false);
    defaults().setInteger("currentPropertyIndex", 2);
    defaults().setBool("QDbTVTB2wQ", true);
    defaults().setBool("hasSeenGuides", false);
    defaults().setInteger("appOpenCount", 40);
    defaults().setInteger("openCountSinceOnboarding", 12);
    launchForScreenshots();

    // Each preset must be on disk. appOpenCount reads 7 although the start-up counted 40 up to 41,
    // so the presets are written after the counting step.
    const std::vector<std::pair<const char*, PropertyValue>> presets = {
        {"illuminanceUnit", PropertyValue(std::int64_t{1})},
        {"hasAcceptedTerms", PropertyValue(true)},
        {"hasViewedWalkthrough", PropertyValue(true)},
        {"currentPropertyIndex", PropertyValue(std::int64_t{0})},
        {"QDbTVTB2wQ", PropertyValue(false)},
        {"hasSeenGuides", PropertyValue(true)},
        {"appOpenCount", PropertyValue(std::int64_t{7})},  // after the start-up counted 41
        {"openCountSinceOnboarding", PropertyValue(std::int64_t{3})},
    };
    const auto stored = env.storedSettings();
    for (const auto& [key, value] : presets) {
        // ASSERT before at(), which throws on a missing key.
        ASSERT_TRUE(stored.count(key)) << key;
        EXPECT_EQ(stored.at(key), value) << key;
    }
}

TEST_F(ScreenshotModeTest, TheReplacedEngineStopsTickingAndIsReleased) {
    // An engine that counts its own ticks, in place of the shared one.
    struct CountingCore : Core {
        CountingCore(std::shared_ptr<int> ticks)
            : Core(std::make_shared<CoreUserDefaults>(), "default"), ticks(std::move(ticks)) {}
        void tick() override {
            ++*ticks;
            Core::tick();
        }
        std::shared_ptr<int> ticks;
    };
    // Nobody else holds the first engine; or something still does (a stale reference): its
    // timer must stop all the same.
    for (const bool heldElsewhere : {false, true}) {
        SCOPED_TRACE(heldElsewhere ? "held elsewhere" : "held by nothing");
        env.relaunch();
        auto ticks = std::make_shared<int>(0);
        auto first = std::make_shared<CountingCore>(ticks);
        // The weak_ptr watches the first engine without keeping it alive. holder keeps it alive
        // only in the held-elsewhere pass.
        std::weak_ptr<Core> old = first;
        std::shared_ptr<Core> holder = heldElsewhere ? first : nullptr;
        // first is moved in, so from here the shared slot and holder are its only owners.
        Core::replaceShared(std::move(first));
        env.advanceBy(0.2);
        // Five ticks in 0.2 s show the first engine's timer runs before configure().
        ASSERT_EQ(*ticks, 5);
        // Live timers are counted before configure(), so the check after it shows one timer
        // replaced, not one added.
        const auto timers = foundation::Timer::liveCount();

        FastlaneAppConfiguration::configure();
        EXPECT_EQ(old.expired(), !heldElsewhere) << "the configuration keeps no reference of its own";
        EXPECT_EQ(foundation::Timer::liveCount(), timers) << "one engine timer out, one in";

        env.advanceBy(0.4);
        EXPECT_EQ(*ticks, 5) << "the first engine's timer no longer fires";
        // luxFilterArray belongs to the new shared engine, which received all ten ticks of the 0.4
        // s.
        EXPECT_EQ(Core::shared().luxFilterArray.size(), 10u) << "ten ticks in 0.4 s: exactly one timer";
    }
}

TEST_F(ScreenshotModeTest, ChangesMadeInTheModeReachTheEngineButAreNotStored) {
    launchForScreenshots();
    // This snapshot is taken after the launch. Every setter below must leave it as it is, since
    // the mode's engine holds its settings in memory.
    const auto before = env.storedSettings();
    Core& core = Core::shared();
    core.setActiveLightSource(LightSources::byKey("hps"));
    core.setDliHours(12);
    core.setUserCalibrationFactor(1.5);
    core.setUserCalibrationEnabled(true);
    core.setDiffuserDetectionEnabled(true);
    core.setDiffuser(Diffuser::ACCESSORY);
    EXPECT_EQ(core.activeLightSource().key, "hps");
    EXPECT_EQ(core.dliHours(), 12);
    EXPECT_EQ(core.diffuser(), Diffuser::ACCESSORY);
    EXPECT_EQ(env.storedSettings(), before);

    // The next launch starts from the mode's own values again.
    env.relaunch();
    launchForScreenshots();
    Core& next = Core::shared();
    EXPECT_EQ(next.activeLightSource().key, "led_fs");
    EXPECT_EQ(next.dliHours(), 18);
    EXPECT_EQ(next.userCalibrationFactor(), 1.0);
    EXPECT_FALSE(next.isUserCalibrationEnabled());
    EXPECT_FALSE(next.isDiffuserDetectionEnabled());
    EXPECT_EQ(next.diffuser(), Diffuser::PAP_80);
}

TEST_F(ScreenshotModeTest, MockKeepsItsSixSettingsButTheCameraPositionIsReal) {
    CoreUserDefaultsMock mock;
    // The mock's light source is led_fs with its plain factor and its accessory factor.
    const LightSource ledFs = mock.activeLightSource();
    EXPECT_EQ(ledFs.key, "led_fs");
    EXPECT_EQ(ledFs.luxToPpfdFactor, 0.018);
    EXPECT_EQ(ledFs.luxToPpfdFactorAccessory, 0.0164);
    EXPECT_EQ(CoreUserDefaultsMock::X_Y_DELIMITER, "|");

    // The camera position goes to the real standard defaults under 4Ewybkb6Ha, unlike the settings
    // the mock keeps in memory, and it reads back as the same point.
    mock.setCameraPosition({120, 48});
    EXPECT_TRUE(defaults().string("4Ewybkb6Ha").has_value());
    ASSERT_TRUE(mock.cameraPosition().has_value());
    EXPECT_EQ(*mock.cameraPosition(), (ui::Point{120, 48}));
}

TEST_F(ScreenshotModeTest, TheStillFrameIsAGreyPhotographSizedLikeACameraFrame) {
    const auto image = ui::Image::named(FastlaneAppConfiguration::imageName);
    ASSERT_NE(image, nullptr);
    const cv::Mat& pixels = image->mat();
    // cv::minMaxLoc works only on a single-channel Mat, which is why the channel count is checked
    // before the call.
    EXPECT_EQ(pixels.channels(), 1);
    EXPECT_LE(pixels.cols, 640);
    EXPECT_LE(pixels.rows, 480);
    double darkest = 0;
    double brightest = 0;
    cv::minMaxLoc(pixels, &darkest, &brightest);
    EXPECT_LT(darkest, 30) << "a dim room around the lamp";
    EXPECT_GT(brightest, 240) << "its LEDs";
}

}  // namespace
}  // namespace vantelo
