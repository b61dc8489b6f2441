// The engine and the camera together: housekeeping that starts and stops the camera, the hold,
// and the colour temperature read from the camera's white balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/av/ScriptedFrameSource.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"
#include "vantelo/measure/LightSources.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// The log lines written by the engine's 5 Fps housekeeping when it starts or stops the camera.
const std::string kAutoStart = "\U0001F501\u25B6\uFE0F auto-start in updateTicker5Fps";
const std::string kAutoStop = "\U0001F501\u23F8\uFE0F auto-stop in updateTicker5Fps";
// Used to put NaN into one gain channel at a time.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

class CoreCameraTest : public ::testing::Test {
protected:
    CoreCameraTest() {
        DeviceCalibrationService::shared().deviceCalibration = DeviceCalibrations::forId(DeviceCalibrationId::iPhone14);
    }

    static CameraService& camera() { return CameraService::shared(); }
    // The housekeeping's start and stop are queued here, so the number of pending items shows
    // whether it acted.
    static foundation::DispatchQueue& cameraQueue() {
        return foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated);
    }

    int logged(const std::string& line) const {
        return static_cast<int>(std::count(env.logLines().begin(), env.logLines().end(), line));
    }

    // The camera looking at a steady scene: f/2.2, 1/100 s, ISO 100, these grey-world gains.
    static void steadyScene(av::WhiteBalanceGains gains = {1.5f, 1.0f, 2.0f}) {
        auto source = av::FrameSource::scripted(30);
        source->push(cv::Mat(480, 640, CV_8UC1, cv::Scalar(120)), av::FrameValues::make(2.2f, 0.01, 100, 0, gains));
        av::CaptureDevice::frontCamera()->setFrameSource(source);
    }

    test::TestEnvironment env;
    // This is bound when the fixture is built, after env, so it refers to the engine of this
    // test's environment.
    Core& core = Core::shared();
};

// Only an active application with access known to be granted acts: it starts a stopped camera when
// not on hold and stops a running one on hold. Unknown or refused access, or an inactive or
// background state, does nothing. Each action queues exactly one item.
TEST_F(CoreCameraTest, HousekeepingStartsOrStopsTheCameraOnlyWhenActiveWithAccess) {
    enum class Expect { nothing, start, stop };
    struct Case {
        ui::ApplicationState state;
        std::optional<bool> access;
        bool onHold;
        bool running;
        Expect expect;
    };
    const Case cases[] = {
        {ui::ApplicationState::active, true, false, false, Expect::start},
        {ui::ApplicationState::active, true, true, true, Expect::stop},
        {ui::ApplicationState::active, true, false, true, Expect::nothing},
        {ui::ApplicationState::active, true, true, false, Expect::nothing},
        {ui::ApplicationState::active, false, false, false, Expect::nothing},
        {ui::ApplicationState::active, std::nullopt, false, false, Expect::nothing},
        {ui::ApplicationState::active, false, true, true, Expect::nothing},
        {ui::ApplicationState::inactive, true, false, false, Expect::nothing},
        {ui::ApplicationState::background, true, true, true, Expect::nothing},
    };
    for (const auto& c : cases) {
        ui::Application::shared().setApplicationState(c.state);
        camera().hasCameraAccess = c.access;
        camera().isRunning = c.running;
        core.onHold = c.onHold;
        const int starts = logged(kAutoStart);
        const int stops = logged(kAutoStop);

        core.updateTicker5Fps();
        EXPECT_EQ(logged(kAutoStart) - starts, c.expect == Expect::start ? 1 : 0);
        EXPECT_EQ(logged(kAutoStop) - stops, c.expect == Expect::stop ? 1 : 0);
        EXPECT_EQ(cameraQueue().pendingCount(), c.expect == Expect::nothing ? 0u : 1u);
        // Queued work is dropped so the next case starts from an empty queue.
        foundation::DispatchQueue::discardAll();
    }
}

TEST_F(CoreCameraTest, TheEngineKeepsTheCameraRunningAndMeasures) {
    // The scripted scene is installed before prepare, so the camera that is set up delivers it.
    steadyScene();
    camera().prepare();
    env.drain();
    ASSERT_TRUE(camera().isRunning);

    // A camera stopped by someone else is restarted within 0.2 s.
    camera().stop();
    env.drain();
    ASSERT_FALSE(camera().isRunning);
    // 0.2 s is one period of the 5 Fps ticker, which runs the housekeeping.
    env.advanceBy(0.2);
    env.drain();
    EXPECT_TRUE(camera().isRunning);

    env.advanceBy(2.0);
    EXPECT_EQ(core.fps, 30);
    // Worked in 50-digit decimals for the steady scene with the iPhone 14 table and the paper
    // diffuser (the uniform frame is voted diffused): I_raw = 3.125 × 2.2f² / (0.01 × 100)
    // = 15.1250006556511, inside the flat part of the table (factor 1), so
    // lux = 71 × 1.3171 × (I_raw − 0.0001277504483827835) = 1414.3888773444174; the default "cfl"
    // makes 0.0169 of it PPFD, and 18 light hours a DLI of PPFD × 0.0648.
    EXPECT_EQ(core.isDiffused, true);
    EXPECT_NEAR(core.calculatedLux, 1414.3888773444174, 1415 * 1e-12);
    EXPECT_NEAR(core.lux, 1414.3888773444174, 1415 * 1e-12) << "a steady scene smooths to itself";
    EXPECT_NEAR(core.fc, 131.39672670529637, 132 * 1e-12);
    EXPECT_NEAR(core.ppfd, 23.903172027120654, 24 * 1e-12);
    EXPECT_NEAR(core.dli, 1.5489255473574184, 2 * 1e-12);
    EXPECT_FALSE(std::isnan(core.cct));
    EXPECT_FALSE(core.advancedReadingLuxArray.empty());
}

TEST_F(CoreCameraTest, HoldStopsEverythingButTheCameraHousekeeping) {
    steadyScene();
    camera().prepare();
    env.drain();
    env.advanceBy(1.0);

    std::vector<std::pair<std::string, std::optional<std::int64_t>>> posts;
    auto token = core.notifications.addObserver("", [&](const foundation::Notification& n) {
        posts.emplace_back(n.name, n.intObject());
    });
    // setHold(true) posts the three update notifications at once, each carrying the current
    // tickCounter. The drain that follows lets the queued stop reach the camera.
    core.setHold(true);
    EXPECT_TRUE(core.onHold);
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> setHoldPosts{
        {NotificationName::coreUpdated25Fps, core.tickCounter},
        {NotificationName::coreUpdated5Fps, core.tickCounter},
        {NotificationName::coreUpdatedCustomFps, core.tickCounter},
    };
    EXPECT_EQ(posts, setHoldPosts);
    env.drain();
    EXPECT_FALSE(camera().isRunning) << "the hold stopped the camera";

    // Restarted by someone else while on hold, the housekeeping stops it again.
    camera().start(false);
    env.drain();
    ASSERT_TRUE(camera().isRunning);
    // Snapshots taken to show that ticks on hold change neither the filters, the history nor the
    // fps.
    const auto luxFilter = core.luxFilterArray;
    const auto history = core.advancedReadingLuxArray;
    const int fps = core.fps;
    posts.clear();
    env.advanceBy(0.2);
    env.drain();
    EXPECT_FALSE(camera().isRunning);
    EXPECT_EQ(logged(kAutoStop), 1);

    env.advanceBy(2.0);
    EXPECT_TRUE(posts.empty()) << "no notification from ticks on hold";
    EXPECT_EQ(core.luxFilterArray, luxFilter);
    EXPECT_EQ(core.advancedReadingLuxArray, history);
    EXPECT_EQ(core.fps, fps);

    // Toggling releases: the camera starts at once, the three notifications go out again.
    core.setHold(std::nullopt);
    EXPECT_FALSE(core.onHold);
    EXPECT_EQ(posts.size(), 3u);
    env.drain();
    EXPECT_TRUE(camera().isRunning);
    core.setHold(std::nullopt);
    EXPECT_TRUE(core.onHold);
    core.setHold(false);
    EXPECT_FALSE(core.onHold);
}

TEST_F(CoreCameraTest, FramesDuringAHoldCountIntoTheFirstSecondAfterIt) {
    steadyScene();
    env.advanceBy(0.01);  // frames at 0.01 s + k / 30 never coincide with a tick
    camera().prepare();
    env.drain();
    env.advanceBy(1.0);
    // onHold is set directly rather than through setHold, so the camera is not stopped and frames
    // keep counting.
    core.onHold = true;                // holding without stopping the camera: the frames keep coming
    camera().hasCameraAccess = false;  // and the housekeeping leaves it running
    env.advanceBy(2.0);
    // Frames come at 0.01 + k/30 s. The counter was last reset at the tick at 1.0 s, so k = 30
    // (1.01 s) through k = 90 (3.01 s) give 61 frames.
    EXPECT_EQ(core.imgCounter, 61) << "the frames from 1.01 s to 3.01 s";
    core.onHold = false;
    env.advanceBy(1.0);
    // Frames k = 30 through 119 (the last at about 3.977 s) make 90, all counted at the first tick
    // after the hold.
    EXPECT_EQ(core.fps, 90) << "the frames from 1.01 s to the tick at 4.0 s";
}

TEST_F(CoreCameraTest, ColourTemperatureFromTheClampedGreyWorldGains) {
    EXPECT_EQ(core.currentCct(), std::nullopt) << "no camera yet";

    struct Case {
        av::WhiteBalanceGains gains;
        std::optional<av::WhiteBalanceGains> converted;  // none: no value
    };
    // Each gain is clamped into 1 to 4 before conversion: 0.5 becomes 1, 5 becomes 4 and 0 becomes
    // 1. A NaN in any channel gives no value.
    const Case cases[] = {
        {{1.5f, 1.0f, 2.0f}, av::WhiteBalanceGains{1.5f, 1.0f, 2.0f}},
        {{0.5f, 5.0f, 1.2f}, av::WhiteBalanceGains{1.0f, 4.0f, 1.2f}},
        {{1.0f, 4.0f, 0.0f}, av::WhiteBalanceGains{1.0f, 4.0f, 1.0f}},
        {{kNaNf, 1.0f, 2.0f}, std::nullopt},
        {{1.5f, kNaNf, 2.0f}, std::nullopt},
        {{1.5f, 1.0f, kNaNf}, std::nullopt},
    };
    for (const auto& c : cases) {
        camera().device = av::CaptureDevice::make(
            av::FrameSource::still(cv::Mat(480, 640, CV_8UC1, cv::Scalar(100)), av::FrameValues::make(2.2f, 0.01, 100, 0, c.gains)));
        const auto cct = core.currentCct();
        if (!c.converted) {
            EXPECT_EQ(cct, std::nullopt);
            continue;
        }
        ASSERT_TRUE(cct);
        // The expected value is the device's own conversion of the clamped gains.
        EXPECT_EQ(*cct, static_cast<double>(camera().device->temperatureAndTintValues(*c.converted).temperature));
    }

    camera().device = av::CaptureDevice::frontCamera();
    // The temperature override takes precedence over the device's gains.
    camera().device->setTemperatureOverride(3500.0f);
    EXPECT_EQ(core.currentCct(), 3500.0);
}

TEST_F(CoreCameraTest, FullSpectrumLedPpfdFollowsTheSmoothedColourTemperature) {
    // For this light source the PPFD per lux depends on the colour temperature, so the smoothed
    // colour temperature decides the result.
    core.setActiveLightSource(LightSources::byKey("led_fs"));
    camera().device = av::CaptureDevice::make(
        av::FrameSource::still(cv::Mat(480, 640, CV_8UC1, cv::Scalar(100)), av::FrameValues::make(2.2f, 0.01, 100, 0, {1, 1, 1})));
    camera().device->setTemperatureOverride(2750.0f);
    core.calculatedLux = 1000;
    env.advanceBy(1.0);
    EXPECT_EQ(core.cct, 2750);
    // One second of ticks fills the colour-temperature filter with 25 samples.
    EXPECT_EQ(core.cctFilterArray.size(), 25u);
    // The first sample used the NaN colour temperature (0.019), the later ones 2750 K (0.01775).
    // 1000 lux: (19 + 24 × 17.75) / 25.
    EXPECT_NEAR(core.ppfd, 17.8, 1e-9);
}

}  // namespace
}  // namespace vantelo
