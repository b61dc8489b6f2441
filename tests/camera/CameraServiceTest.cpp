/*
 * Tests the shared camera service against the platform's simulated capture stack. The areas
 * covered are camera permission, the one-time session set-up and how its failures are reported,
 * the guarded start and stop, and how sample buffers become engine images and EXIF values. Work
 * goes through several queues: the permission queue, the global user-initiated queue, the
 * session's observation queue and the main run loop. The tests drive each of them by draining or
 * advancing the environment, so they can check state between hops. A RecordingAnalytics recorder
 * collects the info and error codes the service reports, and log lines are counted by their exact
 * text. Looping tests relaunch the environment for each case and attach a fresh recorder.
 */
#include "vantelo/camera/CameraService.h"

#include <gtest/gtest.h>

#include "tests/support/RecordingAnalytics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureDeviceInput.h"
#include "platform/av/CaptureVideoDataOutput.h"
#include "platform/av/FrameSource.h"
#include "platform/av/KeyValueChange.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/ScriptedFrameSource.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"
#include "vantelo/support/NotificationName.h"

namespace av {
// gtest finds this printer by argument-dependent lookup, so a failed comparison of two av::Time
// values prints their descriptions rather than raw bytes.
void PrintTo(const Time& time, std::ostream* out) { *out << time.description(); }
}  // namespace av

namespace vantelo {
namespace {

// These are the exact log lines the service writes. logged() compares whole lines, so any change
// to the service's wording or symbols must be copied here, or the counts silently drop to zero.
const std::string kCantStartRunning = "\u26D4\uFE0F Can't start session! I'm running already.";
const std::string kCantStartInitializing = "\u26D4\uFE0F Can't start session! I'm initializing.";
const std::string kCantStopNotRunning = "\u26D4\uFE0F Can't stop session! I'm not running.";
const std::string kCantStopInitializing = "\u26D4\uFE0F Can't stop session! I'm initializing.";
const std::string kStartRunning = "\u25B6\uFE0F START RUNNING";
const std::string kStopRunning = "\u23F8\uFE0F STOP RUNNING";
const std::string kInitializing = "\U0001F39E Initializing camera session!";

using test::RecordingAnalytics;

// This holds the set-up shared by the plain fixture and the parameterised one. It does not derive
// from a gtest base itself, because the two test classes need different gtest bases.
class CameraServiceTestBase {
protected:
    // Every test measures against the same device calibration and reports into this fixture's
    // recorder. The recorder already exists here, because members are initialised before the
    // constructor body runs.
    CameraServiceTestBase() {
        DeviceCalibrationService::shared().deviceCalibration = DeviceCalibrations::forId(DeviceCalibrationId::iPhone14);
        camera().analyticsService = analytics;
    }

    static CameraService& camera() { return CameraService::shared(); }
    // This dereferences without a check, so it must not be called once a case has set the front
    // camera to null. The set-up failure loop checks the pointer itself for that reason.
    static av::CaptureDevice& frontCamera() { return *av::CaptureDevice::frontCamera(); }

    // How often the log has this line so far.
    int logged(const std::string& line) const {
        // Only lines equal to the whole text are counted; a line that merely contains it does not
        // count.
        return static_cast<int>(std::count(env.logLines().begin(), env.logLines().end(), line));
    }

    // Set up and running, as after launch.
    void prepareAndRun() {
        // Access is already authorized here, so prepare sets the session up at once. Draining then
        // carries the set-up's start through every queue hop until the running report sets
        // isRunning.
        camera().prepare();
        env.drain();
        ASSERT_TRUE(camera().isRunning);
    }

    // env is declared first, so it is built before the other members (including the observer
    // registration below) and torn down after them.
    test::TestEnvironment env;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    // This counts cameraAccessStateKnown posts. The token keeps the observer registered for the
    // fixture's lifetime.
    int accessStateKnown = 0;
    foundation::Observation accessToken = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::cameraAccessStateKnown, [this](const foundation::Notification&) { ++accessStateKnown; });
};

class CameraServiceTest : public CameraServiceTestBase, public ::testing::Test {};

// ---- Permission ----

struct PermissionCase {
    const char* name;
    av::AuthorizationStatus status;
    // This is the answer the simulated prompt gives if one is shown. It only matters for
    // notDetermined, which is the only status expected to prompt (prompts is 1).
    bool promptGrants;
    bool access;
    int prompts;
};

class CameraPermissionTest : public CameraServiceTestBase, public ::testing::TestWithParam<PermissionCase> {};

// For an authorized status the outcome is settled inside prepare. Otherwise it takes both a
// permission-queue hop and a main-run-loop hop. Either way, the completion and the notification
// fire exactly once, even after the later drain starts the session.
TEST_P(CameraPermissionTest, PermissionIsSettledOnTheMainQueueThenNotifiedOnce) {
    const auto& c = GetParam();
    av::CaptureDevice::setAuthorizationStatus(av::MediaType::video, c.status);
    av::CaptureDevice::setPermissionPromptAnswer(c.promptGrants);
    int completions = 0;
    camera().prepare([&] { ++completions; });

    if (c.status != av::AuthorizationStatus::authorized) {
        // The answer arrives on the platform's queue and continues on the main queue.
        EXPECT_EQ(camera().hasCameraAccess.load(), std::nullopt);
        // Draining the permission queue alone must leave the flag unset and the completion
        // uncalled. Only running the main loop's due tasks settles them.
        av::CaptureDevice::permissionQueue().drain();
        EXPECT_EQ(camera().hasCameraAccess.load(), std::nullopt);
        EXPECT_EQ(completions, 0);
        foundation::RunLoop::main().runDueTasks();
    }
    EXPECT_EQ(camera().hasCameraAccess.load(), c.access);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(accessStateKnown, 1);
    EXPECT_EQ(av::CaptureDevice::permissionPromptCount(), c.prompts);
    // An input is added only when access is granted. A refusal or denial is reported as
    // userDeniedCameraAccess among the infos, never among the errors.
    EXPECT_EQ(camera().session->inputs().size(), c.access ? 1u : 0u);
    EXPECT_EQ(analytics->infos, c.access ? std::vector<CoreErrorCode>{}
                                         : std::vector<CoreErrorCode>{CoreErrorCode::userDeniedCameraAccess});
    EXPECT_TRUE(analytics->errors.empty());

    // Draining lets the set-up's start reach the session. The counts are checked again so that a
    // second completion or notification would show up here.
    env.drain();
    EXPECT_EQ(camera().isRunning.load(), c.access);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(accessStateKnown, 1);
}

// Each instance is named after its case, for example
// Answers/CameraPermissionTest.PermissionIsSettledOnTheMainQueueThenNotifiedOnce/granted.
INSTANTIATE_TEST_SUITE_P(
    Answers, CameraPermissionTest,
    ::testing::Values(PermissionCase{"authorized", av::AuthorizationStatus::authorized, false, true, 0},
                      PermissionCase{"granted", av::AuthorizationStatus::notDetermined, true, true, 1},
                      PermissionCase{"refused", av::AuthorizationStatus::notDetermined, false, false, 1},
                      PermissionCase{"denied", av::AuthorizationStatus::denied, true, false, 0},
                      PermissionCase{"restricted", av::AuthorizationStatus::restricted, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With access already known, the completion runs before prepare returns and the access
// notification goes out again, which brings the count to 2. The session is not set up a second
// time: there is one initialising line and one input. The restart goes through the ordinary start,
// which is refused because the session still runs.
TEST_F(CameraServiceTest, SecondPrepareRestartsWithoutASecondSetUp) {
    prepareAndRun();
    int completions = 0;
    camera().prepare([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(accessStateKnown, 2);
    env.drain();
    EXPECT_EQ(logged(kInitializing), 1);
    EXPECT_EQ(logged(kCantStartRunning), 1) << "the restart is an ordinary start";
    EXPECT_EQ(camera().session->inputs().size(), 1u);

    // Stopped meanwhile, it starts again.
    camera().stop();
    env.drain();
    ASSERT_FALSE(camera().isRunning);
    camera().prepare();
    env.drain();
    EXPECT_TRUE(camera().isRunning);
    EXPECT_TRUE(camera().session->isRunning());
}

// ---- Set-up ----

TEST_F(CameraServiceTest, SetUpFailuresAreReportedAndLeaveTheSetUpUnfinished) {
    // arrange breaks one part of the simulated camera before prepare. infos and errors are the
    // codes expected from the recorder, and inputs is how many inputs the session keeps.
    struct Case {
        const char* name;
        void (*arrange)();
        std::vector<CoreErrorCode> infos;
        std::vector<CoreErrorCode> errors;
        std::size_t inputs;
    };
    // A missing camera is reported as info, the other failures as errors. Failures before the
    // input joins leave 0 inputs, while the lock and gain failures come after it and leave 1. In
    // the gain case the camera caps gains at 1.5, below the 2.0, 1.0, 2.0 the set-up locks, as the
    // next test shows.
    const Case cases[] = {
        {"no camera", [] { av::CaptureDevice::setFrontCamera(nullptr); }, {CoreErrorCode::noCameraFound}, {}, 0},
        {"no input", [] { frontCamera().setInputCreationFails(true); }, {}, {CoreErrorCode::manualCameraSettingError}, 0},
        {"no VGA preset", [] { frontCamera().setSupportedSessionPresets({av::SessionPreset::high}); }, {},
         {CoreErrorCode::sessionPresetNotSupported}, 0},
        {"no configuration lock", [] { frontCamera().setLockForConfigurationFails(true); }, {},
         {CoreErrorCode::manualCameraSettingError}, 1},
        {"gains beyond the camera's range", [] { frontCamera().setMaxWhiteBalanceGain(1.5f); }, {},
         {CoreErrorCode::manualCameraSettingError}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.relaunch();
        // A fresh recorder is attached after each relaunch, so each case's codes are compared on
        // their own.
        analytics = std::make_shared<RecordingAnalytics>();
        camera().analyticsService = analytics;
        c.arrange();

        camera().prepare();
        env.drain();
        EXPECT_EQ(analytics->infos, c.infos);
        EXPECT_EQ(analytics->errors, c.errors);
        EXPECT_EQ(camera().session->inputs().size(), c.inputs);
        // Every failure leaves isInitializing set and the camera stopped. The configuration lock
        // is released even when the set-up failed after taking it.
        EXPECT_TRUE(camera().isInitializing);
        EXPECT_FALSE(camera().isRunning);
        // In the no-camera case there is no front camera, so the lock check is skipped.
        if (auto device = av::CaptureDevice::frontCamera()) {
            EXPECT_FALSE(device->isLockedForConfiguration());
        }

        // Ordinary starts are refused for good; a forced one gets past that gate.
        const int refusedBefore = logged(kCantStartInitializing);
        camera().start(false);
        env.drain();
        EXPECT_EQ(logged(kCantStartInitializing), refusedBefore + 1);
        // A forced start passes the initialising gate but still needs an input. It therefore runs
        // only in the lock and gain cases, whose inputs count is 1.
        camera().start(true);
        env.drain();
        EXPECT_EQ(camera().isRunning.load(), c.inputs == 1);
    }
}

TEST_F(CameraServiceTest, SetUpFixesTheCameraForMeasuring) {
    // This selects a model for which the set-up copies the format's own limits unchanged, as the
    // duration checks below show.
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    // Durations different from the format's, so that the set-up visibly sets them.
    frontCamera().lockForConfiguration();
    frontCamera().setActiveMaxExposureDuration(av::Time(1, 1000));
    frontCamera().setActiveVideoMinFrameDuration(av::Time(1, 10));
    frontCamera().setActiveVideoMaxFrameDuration(av::Time(1, 10));
    frontCamera().unlockForConfiguration();

    camera().prepare();
    // These checks run before any drain: the set-up has already finished when prepare returns.
    const auto& device = *camera().device;
    EXPECT_EQ(camera().device, av::CaptureDevice::frontCamera());
    EXPECT_EQ(camera().session->sessionPreset(), av::SessionPreset::vga640x480);
    EXPECT_EQ(device.whiteBalanceMode(), av::WhiteBalanceMode::locked);
    EXPECT_EQ(device.deviceWhiteBalanceGains(), (av::WhiteBalanceGains{2.0f, 1.0f, 2.0f}));
    EXPECT_FALSE(device.automaticallyAdjustsVideoHDREnabled());
    EXPECT_EQ(av::CaptureDevice::centerStageControlMode(), av::CenterStageControlMode::app);
    EXPECT_FALSE(av::CaptureDevice::isCenterStageEnabled());
    const auto format = device.activeFormat();
    // The exposure cap comes from the active format's maximum exposure. The frame durations come
    // from the bounds of the format's first frame-rate range.
    EXPECT_EQ(device.activeMaxExposureDuration(), format->maxExposureDuration());
    EXPECT_EQ(device.activeVideoMinFrameDuration(), format->videoSupportedFrameRateRanges().front().minFrameDuration());
    EXPECT_EQ(device.activeVideoMaxFrameDuration(), format->videoSupportedFrameRateRanges().front().maxFrameDuration());
    EXPECT_FALSE(device.isLockedForConfiguration());

    const auto outputs = camera().session->outputs();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0]->pixelFormatType(), av::PixelFormatType::yuv420BiPlanarFullRange);
    // Sample buffers are delivered on the main dispatch queue, with the service itself as the
    // delegate.
    EXPECT_EQ(outputs[0]->sampleBufferCallbackQueue().get(), &foundation::DispatchQueue::main());
    EXPECT_EQ(outputs[0]->sampleBufferDelegate().get(), &camera());

    // The set-up's own start is forced past its own "initialising" state.
    EXPECT_TRUE(camera().isInitializing);
    env.drain();
    EXPECT_TRUE(camera().isRunning);
    EXPECT_FALSE(camera().isInitializing);
    EXPECT_FALSE(camera().isStarting);
    // One start line and one running report: the set-up started the session once.
    EXPECT_EQ(logged(kStartRunning), 1);
    EXPECT_EQ(logged("cam running"), 1);
}

TEST_F(CameraServiceTest, OlderDevicesGetShorterExposuresAndFrameRatesBetweenFiveAndThirty) {
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byIdentifier("iPhone8,1"));
    ASSERT_TRUE(camera().isOlderDevice());
    ui::Device::current().setSystemVersion("14.4");
    camera().prepare();
    const auto& device = *camera().device;
    // On an older model the exposure cap is 1/5 s and the frame durations span 1/30 s to 1/5 s,
    // that is from 30 down to 5 frames per second.
    EXPECT_EQ(device.activeMaxExposureDuration(), av::Time(1, 5));
    EXPECT_EQ(device.activeVideoMinFrameDuration(), av::Time(1, 30));
    EXPECT_EQ(device.activeVideoMaxFrameDuration(), av::Time(1, 5));
    // Before 14.5 there is no Center Stage to switch off.
    EXPECT_EQ(av::CaptureDevice::centerStageControlMode(), av::CenterStageControlMode::user);
}

TEST_F(CameraServiceTest, OlderDeviceLimitsOnlyNarrowTheFormatsRange) {
    struct Case {
        const char* name;
        double minRate, maxRate;  // fps of the format's first range
        av::Time maxExposure;     // the format's
        av::Time activeMaxExposure, minFrame, maxFrame;
    };
    // Worked numbers: the wide format's 2 to 60 fps and 1/2 s are narrowed to 5 to 30 fps and 1/5
    // s. The narrow format's 10 to 24 fps and 1/10 s already lie inside those limits, so its own
    // 1/24 s, 1/10 s and 1/10 s stay.
    const Case cases[] = {
        {"wide format", 2, 60, av::Time(1, 2), av::Time(1, 5), av::Time(1, 30), av::Time(1, 5)},
        {"narrow format", 10, 24, av::Time(1, 10), av::Time(1, 10), av::Time(1, 24), av::Time(1, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.relaunch();
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byIdentifier("iPhone8,1"));
        av::CaptureDeviceFormat::Description description;
        description.frameRateRanges = {av::FrameRateRange(c.minRate, c.maxRate)};
        description.maxExposureDuration = c.maxExposure;
        // The single format given here is the camera's only one, so the set-up has to use it.
        frontCamera().setFormats({std::make_shared<const av::CaptureDeviceFormat>(description)});
        camera().prepare();
        EXPECT_EQ(camera().device->activeMaxExposureDuration(), c.activeMaxExposure);
        EXPECT_EQ(camera().device->activeVideoMinFrameDuration(), c.minFrame);
        EXPECT_EQ(camera().device->activeVideoMaxFrameDuration(), c.maxFrame);
    }
}

// With no frame-rate range, the frame durations are left as they were, but the exposure cap still
// follows the format (1/3 s here).
TEST_F(CameraServiceTest, WithoutFrameRateRangesTheFrameDurationsStay) {
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    av::CaptureDeviceFormat::Description description;
    description.maxExposureDuration = av::Time(1, 3);
    frontCamera().setFormats({std::make_shared<const av::CaptureDeviceFormat>(description)});
    const av::Time minBefore = frontCamera().activeVideoMinFrameDuration();
    const av::Time maxBefore = frontCamera().activeVideoMaxFrameDuration();
    camera().prepare();
    EXPECT_EQ(camera().device->activeMaxExposureDuration(), av::Time(1, 3));
    EXPECT_EQ(camera().device->activeVideoMinFrameDuration(), minBefore);
    EXPECT_EQ(camera().device->activeVideoMaxFrameDuration(), maxBefore);
}

TEST_F(CameraServiceTest, ACameraOfferingOnlyTheMeasuringPresetIsSetUp) {
    // The session's initial preset is one this camera cannot run: the preset is set before the
    // input joins the session.
    frontCamera().setSupportedSessionPresets({av::SessionPreset::vga640x480});
    camera().prepare();
    env.drain();
    // No error code means the measuring preset was accepted even though the session began on a
    // preset the camera lacks.
    EXPECT_TRUE(analytics->errors.empty());
    EXPECT_EQ(camera().session->sessionPreset(), av::SessionPreset::vga640x480);
    EXPECT_EQ(camera().session->inputs().size(), 1u);
    EXPECT_TRUE(camera().isRunning);
}

// The second call only logs a warning. The session still has exactly one input and one output.
TEST_F(CameraServiceTest, SetUpRunsOnce) {
    camera().initSession();
    camera().initSession();
    EXPECT_EQ(logged("\u26D4\uFE0F Already initializing... please check why I'm called! \u26D4\uFE0F"), 1);
    EXPECT_EQ(camera().session->inputs().size(), 1u);
    EXPECT_EQ(camera().session->outputs().size(), 1u);
}

// The number before the comma decides: iPhone and iPod identifiers count as older below 9, iPad
// identifiers below 8. Identifiers without that form count as older, including architecture names,
// the empty string and a bare model name.
TEST(CameraServiceOlderDeviceTest, IdentifiersBelowNineOrIpadsBelowEightAreOlder) {
    const std::pair<const char*, bool> table[] = {
        {"iPhone8,1", true},  {"iPhone9,1", false}, {"iPhone10,2", false}, {"iPhone14,2", false},
        {"iPad7,5", true},    {"iPad8,1", false},   {"iPod7,1", true},     {"iPod9,1", false},
        {"arm64", true},      {"x86_64", true},     {"", true},            {"iPhone", true},
    };
    for (const auto& [identifier, older] : table) {
        EXPECT_EQ(CameraService::isOlderDevice(identifier), older) << identifier;
    }
}

// ---- Start and stop ----

TEST_F(CameraServiceTest, StartAndStopOnlyWhenTheStateAllows) {
    // The four flags are forced onto the service before the action. line is the log line expected
    // exactly once, and runsAfter is the running state expected afterwards from both the session
    // and the service.
    enum class Action { start, forcedStart, stop };
    struct Case {
        const char* name;
        bool running;  // the session runs (set up and started)
        bool initializing, starting, stopping;
        Action action;
        std::string line;
        bool runsAfter;
    };
    // Any transition flag blocks both start and stop, except that a forced start passes the
    // initialising gate. Otherwise start needs a stopped session and stop a running one.
    const Case cases[] = {
        {"start while running", true, false, false, false, Action::start, kCantStartRunning, true},
        {"start while initialising", false, true, false, false, Action::start, kCantStartInitializing, false},
        {"forced start while initialising", false, true, false, false, Action::forcedStart, kStartRunning, true},
        {"start while starting", false, false, true, false, Action::start,
         "\u26D4\uFE0F Can't start session! I'm starting.", false},
        {"start while stopping", false, false, false, true, Action::start,
         "\u26D4\uFE0F Can't start session! I'm stopping.", false},
        {"start when stopped", false, false, false, false, Action::start, kStartRunning, true},
        {"stop when stopped", false, false, false, false, Action::stop, kCantStopNotRunning, false},
        {"stop while initialising", true, true, false, false, Action::stop, kCantStopInitializing, true},
        {"stop while stopping", true, false, false, true, Action::stop, "\u26D4\uFE0F Can't stop session! I'm stopping.",
         true},
        {"stop while starting", true, false, true, false, Action::stop, "\u26D4\uFE0F Can't stop session! I'm starting.",
         true},
        {"stop when running", true, false, false, false, Action::stop, kStopRunning, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.relaunch();
        prepareAndRun();
        // Stopped cases are stopped for real first. The transition flags are then overwritten
        // directly, without going through the service.
        if (!c.running) {
            camera().stop();
            env.drain();
            ASSERT_FALSE(camera().isRunning);
        }
        camera().isInitializing = c.initializing;
        camera().isStarting = c.starting;
        camera().isStopping = c.stopping;
        const int before = logged(c.line);

        if (c.action == Action::stop) {
            camera().stop();
        } else {
            camera().start(c.action == Action::forcedStart);
        }
        // start and stop only queue work. The log line appears when the global user-initiated
        // queue runs, and the session's running change reaches the service through its observation
        // queue.
        EXPECT_EQ(logged(c.line), before) << "start and stop return at once";
        foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated).drain();
        EXPECT_EQ(logged(c.line), before + 1);
        av::CaptureSession::observationQueue().drain();
        EXPECT_EQ(camera().session->isRunning(), c.runsAfter);
        EXPECT_EQ(camera().isRunning.load(), c.runsAfter);
    }
}

// Without prepare the session has no input, so even a forced start is refused and isStarting stays
// clear. canChangeRunningState refuses a stop for the same reason and logs it.
TEST_F(CameraServiceTest, WithoutAnInputNothingStarts) {
    camera().start(true);
    env.drain();
    EXPECT_EQ(logged("\u26D4\uFE0F Can't start session! No inputs."), 1);
    EXPECT_FALSE(camera().isStarting);
    EXPECT_FALSE(camera().session->isRunning());
    EXPECT_FALSE(camera().canChangeRunningState("stop"));
    EXPECT_EQ(logged("\u26D4\uFE0F Can't stop session! No inputs."), 1);
}

// Only a change with the key "running" and a value counts. A value sets isRunning, clears all
// three transition flags, and is logged as running or stopped.
TEST_F(CameraServiceTest, RunningReportsSetTheFlagAndClearTheTransitions) {
    camera().isInitializing = true;
    camera().isStarting = true;
    camera().isStopping = true;
    camera().runningChanged({"position", true});
    camera().runningChanged({"running", std::nullopt});
    EXPECT_FALSE(camera().isRunning);
    EXPECT_TRUE(camera().isInitializing && camera().isStarting && camera().isStopping) << "ignored";

    camera().runningChanged({"running", true});
    EXPECT_TRUE(camera().isRunning);
    EXPECT_FALSE(camera().isInitializing || camera().isStarting || camera().isStopping);
    camera().isStopping = true;
    camera().runningChanged({"running", false});
    EXPECT_FALSE(camera().isRunning);
    EXPECT_FALSE(camera().isStopping);
    EXPECT_EQ(logged("cam running"), 1);
    EXPECT_EQ(logged("cam stopped"), 1);
}

// With running reports switched off, the session runs but the service never learns it. isRunning
// stays false and isStarting and isInitializing stay set, so an ordinary start is refused as
// initialising.
TEST_F(CameraServiceTest, ACameraThatNeverReportsStaysStarting) {
    camera().session->setReportsRunningChanges(false);
    camera().prepare();
    env.drain();
    EXPECT_TRUE(camera().session->isRunning());
    EXPECT_FALSE(camera().isRunning);
    EXPECT_TRUE(camera().isStarting);
    camera().start(false);
    env.drain();
    EXPECT_EQ(logged(kCantStartInitializing), 1);
}

// ---- Frames ----

// A luma pattern in which every row and column differs, so a sheared or transposed copy shows.
cv::Mat lumaPattern() {
    cv::Mat luma(480, 640, CV_8UC1);
    for (int row = 0; row < luma.rows; ++row) {
        // Values stay in 0 to 250. For example, pixel (1, 2) is (7 + 6) % 251 = 13 and pixel (2,
        // 1) is (14 + 3) % 251 = 17, so a transposed copy differs.
        for (int col = 0; col < luma.cols; ++col) luma.at<std::uint8_t>(row, col) = static_cast<std::uint8_t>((row * 7 + col * 3) % 251);
    }
    return luma;
}

TEST_F(CameraServiceTest, LumaRowsAreCopiedHonouringTheirLength) {
    // The ISO, exposure time and offset below come from this device's frame values (f/2.2, 0.001
    // s, ISO 23, offset 0.5), not from the samples. The samples supply only the pixels and the
    // default EXIF.
    camera().device = av::CaptureDevice::make(
        av::FrameSource::still(cv::Mat(480, 640, CV_8UC1, cv::Scalar(0)),
                               av::FrameValues::make(2.2f, 0.001, 23, 0.5f, {1.5f, 1.0f, 2.0f})));
    const cv::Mat luma = lumaPattern();
    // 640 bytes per row has no padding. 704 and 1000 pad every row, and the copy must skip that
    // padding, or later rows shift sideways.
    for (std::size_t bytesPerRow : {std::size_t{640}, std::size_t{704}, std::size_t{1000}}) {
        SCOPED_TRACE(bytesPerRow);
        auto pixels = av::PixelBuffer::makeBiPlanar(luma, bytesPerRow);
        ASSERT_EQ(pixels->bytesPerRowOfPlane(0), bytesPerRow);
        auto sample = av::SampleBuffer::make(pixels, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()),
                                             av::Time(1, 30));
        camera().processSampleBuffer(*sample);

        const Core& core = Core::shared();
        ASSERT_NE(core.image, nullptr);
        // The copy must match the pattern pixel for pixel, carry the left-mirrored orientation and
        // scale 1, and leave the pixel buffer unlocked (lock count 0).
        EXPECT_EQ(cv::countNonZero(core.image->mat() != luma), 0);
        EXPECT_EQ(core.image->imageOrientation(), ui::ImageOrientation::leftMirrored);
        EXPECT_EQ(core.image->scale(), 1.0);
        EXPECT_EQ(pixels->lockCount(), 0);
    }
    const Core& core = Core::shared();
    // The counter rises once per processed frame, giving 3 for the three row lengths. The focal
    // length 2.71 comes from the default EXIF.
    EXPECT_EQ(core.imgCounter, 3);
    EXPECT_EQ(core.iso, 23.0);
    EXPECT_EQ(core.time, 0.001);
    EXPECT_EQ(core.offset, 0.5);
    EXPECT_EQ(camera().focalLength, 2.71);
    // Worked in 50-digit decimals: √2 × 3.125 × 2.2f² / (0.001 × 23), the aperture being the
    // camera's single-precision 2.2 (2.2000000476837158).
    EXPECT_NEAR(core.I_raw, 929.99917644016260, 930 * 1e-12);
}

// Frames become images in a few recycled bitmaps, yet an image someone still holds (a screen,
// a screenshot) never changes under them.
TEST_F(CameraServiceTest, AFrameImageKeepsItsPixelsWhileHeldAndIsRecycledOnceReleased) {
    camera().device = av::CaptureDevice::frontCamera();
    // deliver sends a uniform frame of the given value, timestamped value/30 s, and returns the
    // image the engine then holds.
    auto deliver = [&](std::uint8_t value) {
        auto pixels = av::PixelBuffer::makeBiPlanar(cv::Mat(480, 640, CV_8UC1, cv::Scalar(value)));
        camera().processSampleBuffer(*av::SampleBuffer::make(
            pixels, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()), av::Time(value, 30)));
        return Core::shared().image;
    };
    auto held = deliver(1);
    const std::uint8_t* heldPixels = held->mat().data;
    std::set<const std::uint8_t*> bitmaps;
    // Ten more frames arrive while the first image is still held.
    for (std::uint8_t value = 2; value < 12; ++value) bitmaps.insert(deliver(value)->mat().data);
    EXPECT_EQ(cv::countNonZero(held->mat() != 1), 0) << "a held frame was written again";
    EXPECT_EQ(bitmaps.count(heldPixels), 0u);
    EXPECT_LE(bitmaps.size(), 2u) << "frames nobody holds share their bitmaps";

    held.reset();
    std::set<const std::uint8_t*> later;
    // After the release, four frames are enough for the freed bitmap to come back.
    for (std::uint8_t value = 12; value < 16; ++value) later.insert(deliver(value)->mat().data);
    EXPECT_EQ(later.count(heldPixels), 1u) << "a released frame's bitmap is used again";
    // The last frame delivered had the value 15.
    EXPECT_EQ(cv::countNonZero(Core::shared().image->mat() != 15), 0);
}

// A still scene copies its pixels once: the same content again gives the engine the image it
// already has, yet every frame still reaches the engine; pixels written since give a new one.
TEST_F(CameraServiceTest, TheSamePixelsAgainGiveTheEngineTheSameImage) {
    camera().device = av::CaptureDevice::frontCamera();
    auto pixels = av::PixelBuffer::makeBiPlanar(cv::Mat(480, 640, CV_8UC1, cv::Scalar(40)));
    auto sample = av::SampleBuffer::make(pixels, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()),
                                         av::Time(1, 30));
    camera().processSampleBuffer(*sample);
    const auto first = Core::shared().image;
    camera().processSampleBuffer(*sample);
    // The counter still reaches 2: a frame is counted even when its image is reused.
    EXPECT_EQ(Core::shared().image, first);
    EXPECT_EQ(Core::shared().imgCounter, 2);

    // The base address must be locked while writing. Each row is written at the plane's own
    // stride, which may exceed 640 bytes.
    pixels->lockBaseAddress(av::PixelBufferLockFlags::none);
    std::uint8_t* luma = pixels->baseAddressOfPlane(0);
    for (std::size_t row = 0; row < 480; ++row) std::memset(luma + row * pixels->bytesPerRowOfPlane(0), 41, 640);
    pixels->unlockBaseAddress(av::PixelBufferLockFlags::none);
    camera().processSampleBuffer(*sample);
    EXPECT_NE(Core::shared().image, first);
    EXPECT_EQ(cv::countNonZero(Core::shared().image->mat() != 41), 0);
    EXPECT_EQ(cv::countNonZero(first->mat() != 40), 0) << "the image held before keeps its pixels";
}

// A sample without a pixel buffer counts no frame and leaves calculatedLux NaN, but its
// attachments are still read for EXIF.
TEST_F(CameraServiceTest, AFrameWithoutAnImageLeavesTheEngineAlone) {
    camera().device = av::CaptureDevice::frontCamera();
    auto sample = av::SampleBuffer::make(nullptr, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()),
                                         av::Time(1, 30));
    camera().processSampleBuffer(*sample);
    EXPECT_EQ(Core::shared().imgCounter, 0);
    EXPECT_TRUE(std::isnan(Core::shared().calculatedLux));
    EXPECT_EQ(camera().focalLength, 2.71) << "its EXIF data still counts";
}

TEST_F(CameraServiceTest, FramesReachTheEngineOnTheMainQueueAtTheSourceRate) {
    // A scripted source at 30 frames per second with a single pushed frame, which the fps check
    // shows keeps arriving.
    auto source = av::FrameSource::scripted(30);
    source->push(lumaPattern(), av::FrameValues::make(2.2f, 0.001, 23, 0, {1.5f, 1.0f, 2.0f}));
    av::CaptureDevice::frontCamera()->setFrameSource(source);
    Core& core = Core::shared();  // the engine starts first, as at launch
    prepareAndRun();

    // Two seconds leave at least one full second of ticks for the fps count.
    env.advanceBy(2.0);
    EXPECT_EQ(core.fps, 30) << "frames counted over the engine's last second";
    // Worked in 50-digit decimals: 3.125 × 2.2f² / (0.001 × 23).
    EXPECT_NEAR(core.I_raw, 657.60872415874346, 658 * 1e-12);
    EXPECT_EQ(cv::countNonZero(core.image->mat() != lumaPattern()), 0);
    EXPECT_FALSE(std::isnan(core.lux));
}

TEST_F(CameraServiceTest, ExifIsReadFromFramesUntilOneHasIt) {
    camera().device = av::CaptureDevice::frontCamera();
    const cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(60));
    // Each frame is the same grey image, so only the attachments differ between calls.
    const auto frame = [&](nlohmann::json attachments) {
        return av::SampleBuffer::make(av::PixelBuffer::makeBiPlanar(grey), std::move(attachments), av::Time(1, 30));
    };

    // Attachments without an "{Exif}" entry leave exif unset and the focal length NaN.
    camera().processSampleBuffer(*frame(nlohmann::json::object()));
    EXPECT_EQ(camera().exif, nullptr);
    EXPECT_TRUE(std::isnan(camera().focalLength));
    camera().processSampleBuffer(*frame({{"{Exif}", "not a dictionary"}}));
    EXPECT_EQ(camera().exif, nullptr);

    // An EXIF dictionary is kept even though its focal length is a string; focalLength then stays
    // NaN.
    camera().processSampleBuffer(*frame({{"{Exif}", {{"FocalLength", "2.71"}, {"FocalLenIn35mmFilm", 30}}}}));
    ASSERT_NE(camera().exif, nullptr);
    EXPECT_TRUE(std::isnan(camera().focalLength)) << "a focal length that is not a number is none";

    // Found once, it is not read again.
    camera().processSampleBuffer(*frame({{"{Exif}", {{"FocalLength", 4.2}}}}));
    EXPECT_TRUE(std::isnan(camera().focalLength));
    EXPECT_EQ((*camera().exif)["FocalLenIn35mmFilm"], 30);
    // Every one of the four frames was counted, whatever its EXIF.
    EXPECT_EQ(Core::shared().imgCounter, 4);
}

}  // namespace
}  // namespace vantelo
