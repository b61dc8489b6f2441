// The camera's developer texts, its description and the description's one upload per run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/SampleBuffer.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/URLSession.h"
#include "platform/ui/Device.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/services/DataCollectionService.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/support/DateUtil.h"
#include "vantelo/support/FormatSignificantDigits.h"
#include "vantelo/support/Formatters.h"

namespace vantelo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps a description in a shared const format, the form `setFormats` takes, so a test can build a
// device's format list inline.
std::shared_ptr<const av::CaptureDeviceFormat> format(av::CaptureDeviceFormat::Description description) {
    return std::make_shared<const av::CaptureDeviceFormat>(std::move(description));
}

// Sets only the high-resolution still dimensions. As the last test shows, a format built from this
// alone has no frame-rate ranges, which gives "nil" active rates and the 99/0 camera range.
av::CaptureDeviceFormat::Description stills(std::int32_t width, std::int32_t height) {
    av::CaptureDeviceFormat::Description description;
    description.highResolutionStillImageDimensions = {width, height};
    return description;
}

// Fixture for the camera's diagnostic texts. `camera()` is a shared singleton, so a device set by
// `useCamera` stays until the next call replaces it.
class CameraDiagnosticsTest : public ::testing::Test {
protected:
    CameraDiagnosticsTest() {
        // Selects the iPhone 14 model before each test. The description's "type" and the upload
        // path "iPhone 14 …" depend on this choice.
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    }

    static CameraService& camera() { return CameraService::shared(); }

    // The camera with fixed values: f/2.2, 1 ms, ISO 23, no offset.
    std::shared_ptr<av::CaptureDevice> useCamera(av::FrameValues values = av::FrameValues::make(2.2f, 0.001, 23, 0,
                                                                                                {1.5f, 1.0f, 2.0f})) {
        // Builds a 640×480 single-channel grey still with the given frame values and installs it
        // as the service's device. Calls made before this see no device, hence the empty or
        // nullopt results at the start of several tests.
        camera().device = av::CaptureDevice::make(av::FrameSource::still(cv::Mat(480, 640, CV_8UC1, cv::Scalar(80)), values));
        return camera().device;
    }

    test::TestEnvironment env;
};

TEST(FormatSignificantDigitsTest, RoundsToSignificantDigitsInTheSwissForm) {
    const auto& deCH = Formatters::deCH();
    const std::pair<double, const char*> table[] = {
        {0.000123456, "0.000123"}, {123456, "123000"}, {-0.5, "-0.5"},  {kInf, "inf"},   {-kInf, "-inf"},
        {0, "0.00"},               {-0.0, "0.00"},     {987.65, "988"}, {0.012345, "0.0123"},
        {0.0125, "0.0125"},        {2.5e-7, "0.00000025"}, {-1234.5, "-1230"}, {999.5, "1000"},
        {static_cast<double>(23.0f), "23"}, {static_cast<double>(0.1f), "0.1"},
    };
    for (const auto& [x, text] : table) EXPECT_EQ(formatSignificantDigits(3, deCH, x), text) << x;
    EXPECT_EQ(formatSignificantDigits(1, deCH, 0), "0.");
    EXPECT_EQ(formatSignificantDigits(0, deCH, 0), "0.");
    EXPECT_EQ(formatSignificantDigits(2, deCH, 0.04567), "0.046");
}

// Unlike the general form, magnitudes below 1e-9 print as "0.00", while 1e-9 itself keeps all its
// digits. NaN prints as "NaN" rather than being rounded.
TEST(FormatSignificantDigitsTest, ThreeDigitFormGuardsNaNAndTinyValues) {
    const std::pair<double, const char*> table[] = {
        {kNaN, "NaN"}, {1e-10, "0.00"}, {-1e-10, "0.00"}, {1e-9, "0.000000001"}, {23, "23"}, {0.001, "0.001"},
        {-0.33333334326744, "-0.333"}, {kInf, "inf"},
    };
    for (const auto& [x, text] : table) EXPECT_EQ(formatThreeSignificantDigits(x), text) << x;
}

// The text joins ISO, exposure time and offset, each with three significant digits. For example,
// 1234.5 becomes 1230, 1/30 becomes 0.0333 and −0.6666667 becomes −0.667. NaN inputs print "NaN",
// and a zero offset prints "0.00".
TEST_F(CameraDiagnosticsTest, ExposureTextShowsIsoTimeAndOffset) {
    EXPECT_EQ(camera().exposureDebugText(), "");
    useCamera();
    EXPECT_EQ(camera().exposureDebugText(), "I: 23 E: 0.001 O: 0.00");
    useCamera(av::FrameValues::make(2.2f, 1.0 / 30, 1234.5f, -0.6666667f, {1, 1, 1}));
    EXPECT_EQ(camera().exposureDebugText(), "I: 1230 E: 0.0333 O: -0.667");
    useCamera(av::FrameValues::make(2.2f, kNaN, std::nanf(""), 0, {1, 1, 1}));
    EXPECT_EQ(camera().exposureDebugText(), "I: NaN E: NaN O: 0.00");
}

// The rate is one over the exposure clamped to [min frame, max frame]. For example, 0.1 s lies
// inside [1/30, 1/5] and gives 10 fps, 0.5 s clamps to 0.2 s and gives 5, and 0.01 s clamps to
// 1/30 and gives 30.
TEST_F(CameraDiagnosticsTest, ActiveFpsClampsTheExposureToTheFrameDurations) {
    EXPECT_EQ(camera().activeFps(), std::nullopt);
    struct Case {
        double exposure;  // s
        av::Time minFrame;
        av::Time maxFrame;
        std::optional<int> fps;
    };
    const Case cases[] = {
        {1.0 / 30, av::Time(1, 30), av::Time(1, 5), 30},
        {0.5, av::Time(1, 30), av::Time(1, 5), 5},
        {0.01, av::Time(1, 30), av::Time(1, 5), 30},
        {0.1, av::Time(1, 30), av::Time(1, 5), 10},
        {0.0, av::Time::zero(), av::Time(1, 5), std::nullopt},  // no frame rate for no duration
        {kNaN, av::Time(1, 30), av::Time(1, 5), 5},             // an invalid exposure never wins the min
    };
    for (const auto& c : cases) {
        auto device = useCamera(av::FrameValues::make(2.2f, c.exposure, 100, 0, {1, 1, 1}));
        // Frame durations are set between lock and unlock for configuration, as the capture device
        // requires.
        device->lockForConfiguration();
        device->setActiveVideoMinFrameDuration(c.minFrame);
        device->setActiveVideoMaxFrameDuration(c.maxFrame);
        device->unlockForConfiguration();
        EXPECT_EQ(camera().activeFps(), c.fps) << c.exposure;
    }
}

// The default device reports 4032×3024 stills and a 2–60 fps range across its formats.
TEST_F(CameraDiagnosticsTest, LargestStillsAndFrameRateRangeOverAllFormats) {
    EXPECT_EQ(camera().maxResolutionText(), "");
    auto device = useCamera();
    EXPECT_EQ(camera().maxResolutionText(), "4032 * 3024");
    EXPECT_EQ(camera().cameraFpsRange(), (std::pair<double, double>{2, 60}));

    // Equal areas keep the first; only a strictly larger one wins.
    device->setFormats({format(stills(3000, 2000)), format(stills(2000, 3000)), format(stills(100, 100))});
    // 3000×2000 and 2000×3000 have the same area, 6,000,000, so the first one listed stays.
    EXPECT_EQ(camera().maxResolutionText(), "3000 * 2000");
    device->setFormats({format(stills(0, 0)), format(stills(0, 5000))});
    // Zero-area stills count as no resolution, giving an empty text.
    EXPECT_EQ(camera().maxResolutionText(), "");
    // With no ranges the fold's starting values, 99 for the minimum and 0 for the maximum, come
    // back unchanged.
    EXPECT_EQ(camera().cameraFpsRange(), (std::pair<double, double>{99, 0})) << "no ranges at all";

    auto a = stills(1, 1);
    a.frameRateRanges = {av::FrameRateRange(10, 24), av::FrameRateRange(3, 30)};
    auto b = stills(1, 1);
    b.frameRateRanges = {av::FrameRateRange(5, 120)};
    device->setFormats({format(a), format(b)});
    // The range is taken over every range of every format: the minimum is 3 from a's second range
    // and the maximum is 120 from b.
    EXPECT_EQ(camera().cameraFpsRange(), (std::pair<double, double>{3, 120}));
}

TEST_F(CameraDiagnosticsTest, DeviceDescriptionHasItsEntriesInOrder) {
    EXPECT_EQ(camera().deviceData(), std::nullopt);
    auto device = useCamera();
    ui::Device::current().setName("Anna's phone");
    ui::Device::current().setSystemVersion("16.4.1");

    auto data = camera().deviceData();
    ASSERT_TRUE(data);
    // The description is compared as an ordered dump, so both key order and value types matter.
    // Frame rates and field of view are numbers, while ISO, times and gains are text.
    const nlohmann::ordered_json expected = {
        {"f-number", "2.2"},
        {"min-iso", "23.0"},
        {"max-iso", "2208.0"},
        {"min-time", "1.4e-05"},
        {"max-time", "0.5"},
        {"active-format-min-fps", 2.0},
        {"active-format-max-fps", 30.0},
        {"camera-min-fps", 2.0},
        {"camera-max-fps", 60.0},
        {"max-wbg", "4.0"},
        {"max-resolution", "4032 * 3024"},
        {"focal-length", "nan"},
        {"focal-length-35mm-equivalent", "N/A"},
        {"video-field-of-view", 69.7},
        {"type", "iPhone"},
        {"hardware-string", device::ModelCatalogue::shared().current().identifier},
        {"model-number", DeviceService::modelNumber()},
        {"device-name", "Anna's phone"},
        {"ios-version", "16.4.1"},
        {"last-updated", DateUtil::currentDay()},
    };
    // Without EXIF data the focal length reads "nan" and the 35 mm value "N/A".
    EXPECT_EQ(data->dump(), expected.dump());

    // With EXIF data: its focal lengths; the 35 mm one exactly as the camera wrote it.
    const auto sample = av::SampleBuffer::make(
        nullptr, av::FrameSource::attachmentsWithExif({{"FocalLength", 2.71}, {"FocalLenIn35mmFilm", "30mm"}}),
        av::Time(1, 30));
    camera().readExif(*sample);
    data = camera().deviceData();
    EXPECT_EQ((*data)["focal-length"], 2.71);
    EXPECT_EQ((*data)["focal-length-35mm-equivalent"], "30mm");

    // A camera of another maker is named from iOS 14 on.
    device->setManufacturer("Other Optics");
    // A manufacturer other than the default adds a 21st entry, placed last. The same description
    // drops back to 20 entries on system version 13.7.
    EXPECT_EQ(camera().deviceData()->size(), 21u);
    EXPECT_EQ(camera().deviceData()->back(), "Other Optics");
    ui::Device::current().setSystemVersion("13.7");
    EXPECT_EQ(camera().deviceData()->size(), 20u);

    // Without frame-rate ranges the active format's rates are "nil".
    device->setFormats({format(stills(1, 1))});
    EXPECT_EQ((*camera().deviceData())["active-format-min-fps"], "nil");
    EXPECT_EQ((*camera().deviceData())["active-format-max-fps"], "nil");
    EXPECT_EQ((*camera().deviceData())["camera-min-fps"], 99);
    EXPECT_EQ((*camera().deviceData())["camera-max-fps"], 0);
}

// Release builds upload the description once per run, whatever the EXIF data does.
// The services below the camera read its permission through the engine's camera interface.
TEST_F(CameraDiagnosticsTest, TheDiagnosticRecordTellsWhetherCameraAccessIsGranted) {
    // An unknown permission, nullopt, is recorded the same way as a refusal.
    const std::pair<std::optional<bool>, bool> cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    for (auto [access, expected] : cases) {
        CameraService::shared().hasCameraAccess = access;
        EXPECT_EQ(DataCollectionService::diagnosticRecord("Support")["hasCameraPermission"], expected)
            << (access ? (*access ? "granted" : "refused") : "not yet known");
    }
}

// Points device-data uploads at a loopback database and sets a release-form app version.
// `database` is declared before `root`, so it is constructed first and its root is ready when
// `root` reads it.
class DeviceDataUploadTest : public CameraDiagnosticsTest {
protected:
    void deliverFrames(int count, const nlohmann::json& attachments) {
        const cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(90));
        for (int i = 0; i < count; ++i) {
            // Frames are stamped i/30 s and carry a bi-planar buffer made from a uniform grey
            // image, along with the given attachments.
            camera().processSampleBuffer(*av::SampleBuffer::make(av::PixelBuffer::makeBiPlanar(grey), attachments, av::Time(i, 30)));
        }
    }

    std::vector<test::LoopbackDatabase::Request> uploads() {
        // Waits for the URL session to go idle and drains the environment before reading, so an
        // upload that finishes asynchronously is already recorded.
        EXPECT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
        return database.requests();
    }

    test::LoopbackDatabase database;
    test::ScopedEnvironmentVariable root{"VANTELO_DATABASE_DEVICE_DATA_ROOT", database.root()};
    test::ScopedEnvironmentVariable version{"VANTELO_APP_VERSION", "2.3.1"};
};

TEST_F(DeviceDataUploadTest, OneUploadEvenWhenNoFrameCarriesExif) {
    useCamera();
    deliverFrames(30, nlohmann::json::object());
    // Thirty frames without EXIF leave `exif` unset; the EXIF frames that follow then set the
    // focal length.
    EXPECT_EQ(camera().exif, nullptr) << "still looking for EXIF data";
    deliverFrames(3, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()));
    EXPECT_EQ(camera().focalLength, 2.71);

    const auto requests = uploads();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    // The path is sent URL-encoded, with "/" as %2F and space as %20, and the database stores it
    // under the decoded path.
    EXPECT_EQ(requests[0].target,
              "/device-data%2Fios%2FiPhone%2014%20" + DeviceService::identifierForVendor() + ".json?print=silent");
    EXPECT_TRUE(database.stored("/device-data/ios/iPhone 14 " + DeviceService::identifierForVendor()));
    const auto body = nlohmann::ordered_json::parse(requests[0].body);
    EXPECT_EQ(body.size(), 20u);
    EXPECT_EQ(body.begin().key(), "f-number");
    // The single upload keeps the description from the first frame, before any EXIF arrived, so
    // later EXIF does not trigger a second upload.
    EXPECT_EQ(body["focal-length"], "nan") << "described as the first frame found it";
}

TEST_F(DeviceDataUploadTest, FirstFrameWithExifUploadsItsFocalLength) {
    useCamera();
    deliverFrames(5, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()));
    const auto requests = uploads();
    ASSERT_EQ(requests.size(), 1u);
    // When the very first frame carries EXIF, its focal length goes out as the number 2.71.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["focal-length"], 2.71);
}

TEST_F(DeviceDataUploadTest, NothingGoesOutWithoutACameraOrFromADevelopmentBuild) {
    // Without a device there is no description, so nothing is sent.
    deliverFrames(3, nlohmann::json::object());  // no camera: nothing to describe
    EXPECT_TRUE(uploads().empty());

    test::ScopedEnvironmentVariable development{"VANTELO_APP_VERSION", "2.3.1X"};
    // Relaunching makes the environment read the "X"-suffixed version, which marks a development
    // build; that build sends nothing.
    env.relaunch();
    useCamera();
    deliverFrames(3, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()));
    EXPECT_TRUE(uploads().empty());
}

TEST_F(DeviceDataUploadTest, ScreenshotModeUploadsNothing) {
    // The "automated-screenshots" launch argument suppresses the upload even with a camera and
    // EXIF frames.
    foundation::ProcessInfo::processInfo().setArguments({"vantelo", "automated-screenshots"});
    useCamera();
    deliverFrames(3, av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()));
    EXPECT_TRUE(uploads().empty());
}

}  // namespace
}  // namespace vantelo
