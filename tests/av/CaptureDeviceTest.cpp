/*
 * Tests the platform's simulated camera device against the rules the measuring code relies on.
 * Permission requests are answered only when a separate permission queue is drained, never on the
 * caller's stack or the main loop. Setters that change the device throw unless it holds the
 * configuration lock, and frame durations are exact rational times. White-balance gains are
 * clamped to the device's limits, and temperature conversion follows the white-balance model
 * unless overridden. State set through the class-wide calls is discarded when the environment
 * relaunches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureDeviceInput.h"
#include "platform/av/FrameSource.h"
#include "platform/av/ScriptedFrameSource.h"
#include "platform/av/WhiteBalanceModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using namespace av;

namespace {

// Each test gets its own environment. frontCamera repeats the default-device lookup each time, and
// that lookup returns the same shared device.
struct CaptureDeviceTest : ::testing::Test {
    vantelo::test::TestEnvironment env;

    static std::shared_ptr<CaptureDevice> frontCamera() {
        return CaptureDevice::defaultDevice(CaptureDeviceType::builtInWideAngleCamera, MediaType::video,
                                            CaptureDevicePosition::front);
    }
};

// A permission request starting from status. promptAnswer is what the simulated prompt replies,
// expectedPrompts is how many prompts the request raises, and statusAfter is the stored status
// once the request is answered.
struct PermissionCase {
    AuthorizationStatus status;
    bool promptAnswer;
    bool expectedAnswer;
    int expectedPrompts;
    AuthorizationStatus statusAfter;
};

TEST_F(CaptureDeviceTest, PermissionAnswersArriveOnTheirOwnQueue) {
    using S = AuthorizationStatus;
    // Only notDetermined raises a prompt and stores its answer. A decided status answers from
    // itself and ignores promptAnswer, so authorized with a false prompt answer still grants
    // without prompting.
    const PermissionCase cases[] = {
        {S::notDetermined, true, true, 1, S::authorized},
        {S::notDetermined, false, false, 1, S::denied},
        {S::authorized, false, true, 0, S::authorized},
        {S::denied, true, false, 0, S::denied},
        {S::restricted, true, false, 0, S::restricted},
    };
    for (const auto& c : cases) {
        // The prompt count is global and keeps growing across cases, so each case compares the
        // difference.
        const int promptsBefore = CaptureDevice::permissionPromptCount();
        CaptureDevice::setAuthorizationStatus(MediaType::video, c.status);
        CaptureDevice::setPermissionPromptAnswer(c.promptAnswer);
        std::optional<bool> answer;
        CaptureDevice::requestAccess(MediaType::video, [&](bool granted) { answer = granted; });
        EXPECT_FALSE(answer) << "never on the caller's stack";
        EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), c.status) << "undecided until answered";
        // Running the main loop's due tasks must not deliver the answer. Draining the permission
        // queue runs exactly one task, the callback.
        foundation::RunLoop::main().runDueTasks();
        EXPECT_FALSE(answer) << "not on the main queue either";
        EXPECT_EQ(CaptureDevice::permissionQueue().drain(), 1u);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.expectedAnswer);
        EXPECT_EQ(CaptureDevice::permissionPromptCount() - promptsBefore, c.expectedPrompts);
        EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), c.statusAfter);
    }
}

TEST_F(CaptureDeviceTest, AFreshPlatformHasAnAuthorisedFrontCameraOnly) {
    EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), AuthorizationStatus::authorized);
    auto front = frontCamera();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front, frontCamera()) << "the same device each time";
    EXPECT_EQ(front->position(), CaptureDevicePosition::front);
    EXPECT_EQ(front->manufacturer(), "Apple Inc.");
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDeviceType::builtInWideAngleCamera, MediaType::video,
                                           CaptureDevicePosition::back),
              nullptr);
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDeviceType::builtInTelephotoCamera, MediaType::video,
                                           CaptureDevicePosition::front),
              nullptr);
    // With the front camera removed, the default lookup finds nothing.
    CaptureDevice::setFrontCamera(nullptr);
    EXPECT_EQ(frontCamera(), nullptr) << "a machine without a camera";
}

TEST_F(CaptureDeviceTest, ConfigurationNeedsTheLock) {
    auto device = frontCamera();
    // Every setter throws logic_error without the lock, and the same list succeeds once the lock
    // is held.
    const std::function<void()> setters[] = {
        [&] { device->setActiveMaxExposureDuration(Time(1, 5)); },
        [&] { device->setActiveVideoMinFrameDuration(Time(1, 30)); },
        [&] { device->setActiveVideoMaxFrameDuration(Time(1, 5)); },
        [&] { device->setActiveFormat(device->formats().front()); },
        [&] { device->setWhiteBalanceModeLocked({2, 1, 2}); },
        [&] { device->setWhiteBalanceMode(WhiteBalanceMode::locked); },
        [&] { device->setAutomaticallyAdjustsVideoHDREnabled(false); },
    };
    for (const auto& set : setters) EXPECT_THROW(set(), std::logic_error);
    ASSERT_TRUE(device->lockForConfiguration());
    for (const auto& set : setters) EXPECT_NO_THROW(set());
    device->unlockForConfiguration();
    EXPECT_FALSE(device->isLockedForConfiguration());

    // When locking is made to fail, lockForConfiguration returns false and fills the error string.
    device->setLockForConfigurationFails(true);
    std::string error;
    EXPECT_FALSE(device->lockForConfiguration(&error));
    EXPECT_FALSE(error.empty());
}

TEST_F(CaptureDeviceTest, FormatsAndDurationsAreExactMediaTimes) {
    auto device = frontCamera();
    auto format = device->activeFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format, device->formats().front());
    EXPECT_EQ(format->dimensions(), (VideoDimensions{640, 480}));
    ASSERT_FALSE(format->videoSupportedFrameRateRanges().empty());
    // The first range spans frame durations of 1/30 s to 1/2 s.
    const FrameRateRange& range = format->videoSupportedFrameRateRanges().front();
    EXPECT_EQ(range.minFrameDuration(), Time(1, 30));
    EXPECT_EQ(range.maxFrameDuration(), Time(1, 2));
    EXPECT_EQ(format->minISO(), 23.0f);
    EXPECT_EQ(format->minExposureDuration().seconds(), 1.4e-05);
    // The active durations start at the active format's.
    EXPECT_EQ(device->activeVideoMinFrameDuration(), Time(1, 30));
    EXPECT_EQ(device->activeVideoMaxFrameDuration(), Time(1, 2));
    EXPECT_EQ(device->activeMaxExposureDuration(), format->maxExposureDuration());

    ASSERT_TRUE(device->lockForConfiguration());
    // std::min picks Time(1, 5), because 0.2 s is shorter than the range's 0.5 s.
    device->setActiveVideoMaxFrameDuration(std::min(range.maxFrameDuration(), Time(1, 5)));
    EXPECT_EQ(device->activeVideoMaxFrameDuration(), Time(1, 5));
    // The lock is held, yet a format not in this device's list is still refused.
    EXPECT_THROW(device->setActiveFormat(CaptureDevice::standardFormats().front()), std::invalid_argument)
        << "a format of another device";
    device->unlockForConfiguration();

    // With an empty format list there is no active format.
    device->setFormats({});
    EXPECT_EQ(device->activeFormat(), nullptr);
    // A range given 30 first and 2 second is refused at construction.
    EXPECT_THROW(FrameRateRange(30, 2), std::invalid_argument);
}

TEST_F(CaptureDeviceTest, WhiteBalanceLocksWithinTheGainLimits) {
    // A device made from a scripted source reports a maximum gain of 4.
    auto device = CaptureDevice::make(FrameSource::scripted());
    EXPECT_EQ(device->maxWhiteBalanceGain(), 4.0f);
    // The frames carry grey-world gains of 0.5, 1 and 6. In continuous mode the applied gains are
    // clamped into [1, 4], so 0.5 becomes 1 and 6 becomes 4.
    device->setFrameSource(std::make_shared<ScriptedFrameSource>(
        30.0, FrameValues::make(2.2f, 0.01, 100, 0, {0.5f, 1.0f, 6.0f})));
    EXPECT_EQ(device->whiteBalanceMode(), WhiteBalanceMode::continuousAutoWhiteBalance);
    EXPECT_EQ(device->grayWorldDeviceWhiteBalanceGains(), (WhiteBalanceGains{0.5f, 1.0f, 6.0f})) << "as given";
    EXPECT_EQ(device->deviceWhiteBalanceGains(), (WhiteBalanceGains{1.0f, 1.0f, 4.0f})) << "applied within limits";

    ASSERT_TRUE(device->lockForConfiguration());
    // A locked mode is not clamped but checked: 0.9 below 1, 4.5 above the maximum of 4, and NaN
    // all throw out_of_range.
    EXPECT_THROW(device->setWhiteBalanceModeLocked({0.9f, 1, 1}), std::out_of_range);
    EXPECT_THROW(device->setWhiteBalanceModeLocked({1, 1, 4.5f}), std::out_of_range);
    EXPECT_THROW(device->setWhiteBalanceModeLocked({NAN, 1, 1}), std::out_of_range);
    std::optional<Time> synced;
    // The completion receives a Time and runs only when the environment drains the main queue.
    device->setWhiteBalanceModeLocked({2, 1, 2}, [&](Time t) { synced = t; });
    EXPECT_EQ(device->whiteBalanceMode(), WhiteBalanceMode::locked);
    EXPECT_EQ(device->deviceWhiteBalanceGains(), (WhiteBalanceGains{2, 1, 2}));
    EXPECT_EQ(device->grayWorldDeviceWhiteBalanceGains(), (WhiteBalanceGains{0.5f, 1.0f, 6.0f}))
        << "the grey-world gains are still computed";
    EXPECT_FALSE(synced) << "the completion comes later, on the main queue";
    env.drain();
    EXPECT_TRUE(synced);
}

// The device remembers the last conversion; asking again, in any order, gives what the model
// gives for those gains, and an override still wins.
TEST_F(CaptureDeviceTest, TemperatureFollowsTheGainsAskedFor) {
    auto device = CaptureDevice::make(FrameSource::scripted());
    // The gains repeat and alternate, so a remembered conversion returned for the wrong gains
    // would break an expectation.
    const WhiteBalanceGains gains[] = {{2.0f, 1.0f, 1.67f}, {2.0f, 1.0f, 1.67f}, {1.18f, 1.0f, 2.79f},
                                       {2.0f, 1.0f, 1.67f}, {1.0f, 1.03f, 3.15f}, {1.0f, 1.03f, 3.15f}};
    for (const auto& g : gains) {
        EXPECT_EQ(device->temperatureAndTintValues(g), WhiteBalanceModel::temperatureAndTint(g))
            << g.redGain << ", " << g.greenGain << ", " << g.blueGain;
    }
    // Only the temperature is replaced by the override; clearing it restores the model's result.
    device->setTemperatureOverride(3500.0f);
    EXPECT_EQ(device->temperatureAndTintValues(gains[4]).temperature, 3500.0f);
    device->setTemperatureOverride(std::nullopt);
    EXPECT_EQ(device->temperatureAndTintValues(gains[4]), WhiteBalanceModel::temperatureAndTint(gains[4]));
}

TEST_F(CaptureDeviceTest, CenterStageIsSwitchedOnlyUnderAppControl) {
    // Center Stage is class-wide state that starts under user control. Enabling or disabling it
    // throws logic_error until the control mode is app.
    EXPECT_EQ(CaptureDevice::centerStageControlMode(), CenterStageControlMode::user);
    EXPECT_THROW(CaptureDevice::setCenterStageEnabled(false), std::logic_error);
    CaptureDevice::setCenterStageControlMode(CenterStageControlMode::app);
    CaptureDevice::setCenterStageEnabled(true);
    EXPECT_TRUE(CaptureDevice::isCenterStageEnabled());
    CaptureDevice::setCenterStageEnabled(false);
    EXPECT_FALSE(CaptureDevice::isCenterStageEnabled());
}

TEST_F(CaptureDeviceTest, HdrIsSetByHandOnlyWhenNotAutomatic) {
    auto device = frontCamera();
    // HDR starts automatic, and setting it by hand throws logic_error until automatic adjustment
    // is switched off under the lock.
    EXPECT_TRUE(device->automaticallyAdjustsVideoHDREnabled());
    ASSERT_TRUE(device->lockForConfiguration());
    EXPECT_THROW(device->setVideoHDREnabled(true), std::logic_error);
    device->setAutomaticallyAdjustsVideoHDREnabled(false);
    device->setVideoHDREnabled(true);
    EXPECT_TRUE(device->isVideoHDREnabled());
}

TEST_F(CaptureDeviceTest, InputsAndPresetsFollowTheDevicesHooks) {
    auto device = frontCamera();
    std::string error;
    // Input creation succeeds by default. Once made to fail, it returns null and fills the error,
    // and a null device gives null.
    EXPECT_NE(CaptureDeviceInput::make(device, &error), nullptr);
    device->setInputCreationFails(true);
    EXPECT_EQ(CaptureDeviceInput::make(device, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CaptureDeviceInput::make(nullptr), nullptr);

    // Preset support answers from the device's list, so replacing the list with only high drops
    // 640x480.
    EXPECT_TRUE(device->supportsSessionPreset(SessionPreset::vga640x480));
    device->setSupportedSessionPresets({SessionPreset::high});
    EXPECT_FALSE(device->supportsSessionPreset(SessionPreset::vga640x480));
}

TEST_F(CaptureDeviceTest, PlatformStateIsFreshInEachTest) {
    // Changes made by a test are dropped with the shared instances.
    CaptureDevice::setAuthorizationStatus(MediaType::video, AuthorizationStatus::denied);
    CaptureDevice::setFrontCamera(nullptr);
    env.relaunch();
    EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), AuthorizationStatus::authorized);
    EXPECT_NE(frontCamera(), nullptr);
}

}  // namespace
