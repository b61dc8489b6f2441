/*
 * Tests the recorded frame source's JSON loading and the still source. The fixture builds a
 * per-test recording folder with a colour PNG, a grey PNG and a broken file. write() stores JSON
 * text there, and frame() builds one frame object with every value set; its extra text is added
 * before the closing brace to add keys or repeat them. Tests cover error messages, scaling to
 * 640×480 grey, per-frame durations and looping, EXIF attachments, and how the recording's time
 * keeps running while a camera is stopped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureDeviceInput.h"
#include "platform/av/CaptureSession.h"
#include "platform/av/FrameSource.h"
#include "platform/av/FrameSourceError.h"
#include "platform/av/RecordedFrameSource.h"
#include "platform/av/ScriptedFrameSource.h"
#include "platform/av/SampleBuffer.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestEnvironment.h"

using namespace av;
using foundation::Nanoseconds;
namespace fs = std::filesystem;

namespace {

// Shortens the seconds-to-nanoseconds conversion used for frame times.
Nanoseconds seconds(double s) { return foundation::secondsToNanoseconds(s); }

struct FrameSourceTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    // Under the environment's per-test directory, so files from one test do not reach another.
    fs::path folder = env.directory() / "recording";

    FrameSourceTest() {
        fs::create_directories(folder / "frames");
        // A small colour frame and a grey one; the source makes both 640 × 480 grey.
        cv::Mat colour(120, 160, CV_8UC3, cv::Scalar(30, 60, 90));
        vantelo::test::writeImageFile(folder / "frames" / "colour.png", colour);
        vantelo::test::writeImageFile(folder / "frames" / "grey.png", cv::Mat(480, 640, CV_8UC1, cv::Scalar(200)));
        // A .png name holding text, for the "is not an image" error.
        std::ofstream(folder / "frames" / "broken.png") << "not a picture";
    }

    fs::path write(const std::string& text, const std::string& name = "sequence.json") {
        std::ofstream(folder / name) << text;
        return folder / name;
    }

    static std::string frame(const std::string& image, const std::string& extra = "") {
        return R"({"image": ")" + image +
               R"(", "aperture": 2.2, "exposureTime": 0.01, "iso": 50, "targetOffset": 0.0,
                  "whiteBalanceGains": [1.2, 1.0, 2.7])" +
               extra + "}";
    }
};

struct ErrorCase {
    const char* name;
    std::string text;
    // Only a substring of the message is required to match.
    const char* expected;  // part of the message
};

TEST_F(FrameSourceTest, BadFramesFilesGiveClearErrors) {
    const std::string good = frame("frames/grey.png");
    const ErrorCase cases[] = {
        {"not JSON", "{\"frames\": [", "not valid JSON (at line 1, column 13)"},
        {"not JSON on its third line", "{\n  \"frames\": [\n    3,,\n", "not valid JSON (at line 3, column 7)"},
        {"empty", " \n", "empty, no JSON in it"},
        {"a list at the top", "[" + good + "]", "top level must be an object"},
        {"no frames", "{}", "\"frames\" must be a non-empty list"},
        {"empty frames", R"({"frames": []})", "\"frames\" must be a non-empty list"},
        {"frame not an object", R"({"frames": [3]})", "frames[0]: must be an object"},
        {"image missing", R"({"frames": [{"aperture": 2}]})", "frames[0]: \"image\" is missing"},
        {"value missing", R"({"frames": [{"image": "frames/grey.png", "aperture": 2.2}]})",
         "frames[0]: \"exposureTime\" is missing"},
        {"value as text", "{\"frames\": [" + good + ", " + frame("frames/grey.png", R"(, "iso": "fifty")") + "]}",
         "frames[1]: \"iso\" must be a number or null"},
        {"two gains", "{\"frames\": [" + frame("frames/grey.png", R"(, "whiteBalanceGains": [1, 2])") + "]}",
         "\"whiteBalanceGains\" must be a list of three numbers"},
        {"absolute image", "{\"frames\": [" + frame("/etc/passwd") + "]}", "must be a path relative to the frames file"},
        {"image outside", "{\"frames\": [" + frame("../recording/frames/grey.png") + "]}",
         "must be a path relative to the frames file"},
        {"image not there", "{\"frames\": [" + frame("frames/none.png") + "]}", "no such image \"frames/none.png\""},
        {"image not an image", "{\"frames\": [" + frame("frames/broken.png") + "]}",
         "the image \"frames/broken.png\" is not an image"},
        {"image is a folder", "{\"frames\": [" + frame("frames") + "]}", "no such image"},
        {"zero rate", "{\"frameRate\": 0, \"frames\": [" + good + "]}", "\"frameRate\" must be"},
        {"tiny rate", "{\"frameRate\": 1e-300, \"frames\": [" + good + "]}", "\"frameRate\" must be"},
        {"rate as text", "{\"frameRate\": \"fast\", \"frames\": [" + good + "]}", "\"frameRate\" must be"},
        {"negative duration", "{\"frames\": [" + frame("frames/grey.png", R"(, "duration": -1)") + "]}",
         "frames[0]: \"duration\" must be a number of seconds above 0"},
        {"endless frame", "{\"frameDuration\": 1e300, \"frames\": [" + good + "]}", "\"frameDuration\" must be"},
        {"loop as number", "{\"loop\": 1, \"frames\": [" + good + "]}", "\"loop\" must be true or false"},
        {"exif as list", "{\"exif\": [], \"frames\": [" + good + "]}", "\"exif\" must be an object or null"},
        // Neither a number beyond a double nor nesting that would exhaust the stack escapes as
        // anything but the reader's own error.
        {"number beyond a double", R"({"frames": 1e999})", "not valid JSON (a number beyond the range of a double)"},
        {"exif nested too deep",
         "{\"exif\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"frames\": [" + good + "]}",
         "nested deeper than 100 levels"},
    };
    // Each case overwrites the same sequence.json. Loading must throw FrameSourceError, and a load
    // that succeeds is reported as a failure.
    for (const auto& c : cases) {
        const fs::path file = write(c.text);
        try {
            FrameSource::recorded(file);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FrameSourceError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
            // rfind with position 0 only matches at the start, so this requires the message to
            // begin with the file's path.
            EXPECT_EQ(message.rfind(file.string(), 0), 0u) << c.name << ": the message names the file: " << message;
        }
    }
}

TEST_F(FrameSourceTest, MissingOrUnreadableFramesFile) {
    // A missing file and a folder both fail to load.
    EXPECT_THROW(FrameSource::recorded(folder / "absent.json"), FrameSourceError);
    EXPECT_THROW(FrameSource::recorded(folder / "frames"), FrameSourceError) << "a folder";
    // The loads are repeated to read the messages; the checks above already require each to throw.
    try {
        FrameSource::recorded(folder / "absent.json");
    } catch (const FrameSourceError& e) {
        EXPECT_NE(std::string(e.what()).find("no such frames file"), std::string::npos);
    }
    try {
        FrameSource::recorded(folder / "frames");
    } catch (const FrameSourceError& e) {
        // For a folder, the whole message is fixed.
        EXPECT_EQ(std::string(e.what()), (folder / "frames").string() + ": a folder, not a frames file (give the JSON file in it)");
    }
}

TEST_F(FrameSourceTest, RecordedFramesAreScaledToGreyFramesAndKeepTheirValues) {
    // The second frame repeats iso as null, changes targetOffset and lasts 0.5 s. The third reuses
    // the colour image with zero exposure and a null aperture.
    const auto file = write(R"({"frameRate": 30, "frameDuration": 0.2, "loop": false, "frames": [)" +
                            frame("frames/colour.png") + ", " +
                            frame("frames/grey.png", R"(, "iso": null, "targetOffset": -0.5, "duration": 0.5)") + ", " +
                            frame("frames/colour.png", R"(, "exposureTime": 0, "aperture": null)") + "]}");
    auto source = FrameSource::recorded(file);
    ASSERT_EQ(source->frames().size(), 3u);
    const auto& first = source->frames()[0];
    EXPECT_EQ(first.luma->cols, 640);
    EXPECT_EQ(first.luma->rows, 480);
    EXPECT_EQ(first.luma->type(), CV_8UC1);
    // Grey of BGR (30, 60, 90): 0.114 × 30 + 0.587 × 60 + 0.299 × 90 ≈ 65.
    EXPECT_NEAR(cv::mean(*first.luma)[0], 65, 1);
    // Both frames point to the same cached image, not merely equal ones.
    EXPECT_EQ(first.luma, source->frames()[2].luma) << "an image named twice is read once";
    EXPECT_EQ(first.values, FrameValues::make(2.2f, 0.01, 50, 0, {1.2f, 1.0f, 2.7f}));
    EXPECT_EQ(first.values.exposureDuration.seconds(), 0.01);
    EXPECT_TRUE(std::isnan(source->frames()[1].values.ISO)) << "null stands for NaN";
    EXPECT_EQ(source->frames()[1].values.exposureTargetOffset, -0.5f);
    EXPECT_EQ(source->frames()[2].values.exposureDuration.seconds(), 0.0) << "zero passes through";
    EXPECT_TRUE(std::isnan(source->frames()[2].values.lensAperture));
    // Frame durations 0.2 + 0.5 + 0.2 make 0.9 s; frameRate does not change them.
    EXPECT_EQ(source->totalDuration(), seconds(0.9));
    // The initial values are the first frame's.
    EXPECT_EQ(source->initialValues(), first.values);
    // The default EXIF dictionary is attached.
    const Frame delivered = *source->frameAt(Nanoseconds(0));
    // With no "exif" key, a default dictionary with focal length 2.71 is attached.
    EXPECT_EQ((*delivered.attachments)[exifDictionaryKey][exifFocalLengthKey], 2.71);
}

struct IndexCase {
    double at;  // s
    std::size_t looping;
    std::size_t once;
};

TEST_F(FrameSourceTest, EachRecordedFrameShowsForItsDuration) {
    const std::string frames = frame("frames/grey.png") + ", " +
                               frame("frames/grey.png", R"(, "duration": 0.5)") + ", " + frame("frames/grey.png");
    auto looping = FrameSource::recorded(write(R"({"frameDuration": 0.2, "frames": [)" + frames + "]}", "a.json"));
    auto once = FrameSource::recorded(write(R"({"frameDuration": 0.2, "loop": false, "frames": [)" + frames + "]}", "b.json"));
    // Frames start at 0, 0.2 and 0.7 s; the sequence lasts 0.9 s.
    const IndexCase cases[] = {
        {0.0, 0, 0}, {0.199, 0, 0}, {0.2, 1, 1}, {0.69, 1, 1}, {0.7, 2, 2},
        {0.9, 0, 2}, {1.1, 1, 2},  {2.6, 2, 2},  {-1.0, 0, 0},
    };
    // Frames start at 0, 0.2 and 0.7 s. The looping source wraps every 0.9 s: 1.1 s becomes 0.2
    // (index 1) and 2.6 s becomes 0.8 (index 2). The one-shot source stays on the last frame, and
    // times before 0 give index 0.
    for (const auto& c : cases) {
        EXPECT_EQ(looping->frameIndexAt(seconds(c.at)), c.looping) << c.at;
        EXPECT_EQ(once->frameIndexAt(seconds(c.at)), c.once) << c.at;
    }
}

TEST_F(FrameSourceTest, ARecordedFrameIsDeliveredForEachFrameTimeItLasts) {
    // At 30 deliveries per second, a 0.2 s recorded frame is delivered six times.
    vantelo::test::writeImageFile(folder / "frames" / "dark.png", cv::Mat(120, 160, CV_8UC1, cv::Scalar(20)));
    auto source = FrameSource::recorded(
        write(R"({"frameDuration": 0.2, "frames": [)" + frame("frames/grey.png") + ", " + frame("frames/dark.png") + "]}"));
    std::vector<int> levels;
    for (int k = 1; k <= 12; ++k) {
        // llround makes k = 6 land exactly on 200,000,000 ns, the start of the dark frame.
        const auto f = source->frameAt(Nanoseconds(static_cast<std::int64_t>(std::llround(k * 1e9 / 30))));
        levels.push_back(f->luma->at<std::uint8_t>(0, 0));
    }
    // k = 1..5 (up to 0.167 s) show grey, k = 6..11 (0.2 to 0.367 s) show dark, and k = 12 at 0.4
    // s loops back to grey.
    EXPECT_EQ(levels, (std::vector<int>{200, 200, 200, 200, 200, 20, 20, 20, 20, 20, 20, 200}));
}

TEST_F(FrameSourceTest, NullExifMeansFramesWithoutTheDictionary) {
    auto source = FrameSource::recorded(write(R"({"exif": null, "frames": [)" + frame("frames/grey.png") + "]}"));
    // "exif": null attaches no EXIF dictionary, while an object is attached as the dictionary
    // itself.
    EXPECT_FALSE(source->frameAt(Nanoseconds(0))->attachments->contains(exifDictionaryKey));
    auto custom = FrameSource::recorded(
        write(R"({"exif": {"FocalLength": 4.2}, "frames": [)" + frame("frames/grey.png") + "]}", "c.json"));
    EXPECT_EQ((*custom->frameAt(Nanoseconds(0))->attachments)[exifDictionaryKey][exifFocalLengthKey], 4.2);
}

TEST_F(FrameSourceTest, StillSourceMakesAnyImageAGreyFrame) {
    const FrameValues values = FrameValues::make(2.2f, 0.001, 23, 0, {1.3f, 1.0f, 2.5f});
    // Eight-bit grey, eight-bit four-channel at 1920×1080, and sixteen-bit, where 51 × 257 = 13107
    // must scale back to 51.
    const cv::Mat sizes[] = {cv::Mat(480, 640, CV_8UC1, cv::Scalar(51)), cv::Mat(1080, 1920, CV_8UC4, cv::Scalar(51, 51, 51, 255)),
                             cv::Mat(30, 40, CV_16UC1, cv::Scalar(51 * 257))};
    for (const auto& image : sizes) {
        auto source = FrameSource::still(image, values);
        EXPECT_EQ(source->frameRate(), 30.0);
        EXPECT_EQ(source->initialValues(), values);
        // Any time (here 12.3 s) returns the same frame.
        const auto f = source->frameAt(seconds(12.3));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->luma->size(), cv::Size(640, 480));
        // An infinity norm of 0 means every pixel is exactly 51.
        EXPECT_EQ(cv::norm(*f->luma, cv::Mat(480, 640, CV_8UC1, cv::Scalar(51)), cv::NORM_INF), 0.0);
        EXPECT_EQ(f->values, values);
    }
    // An empty image, a float image and a zero rate are all refused.
    EXPECT_THROW(FrameSource::still(cv::Mat(), values), std::invalid_argument);
    EXPECT_THROW(FrameSource::still(cv::Mat(4, 4, CV_32FC1), values), std::invalid_argument);
    EXPECT_THROW(FrameSource::still(sizes[0], values, 0.0), std::invalid_argument);
}

TEST_F(FrameSourceTest, TheSceneGoesOnWhileTheCameraIsStopped) {
    // The recorded light does not wait for the camera: after a pause the sequence is where the
    // run-loop time says, not where the camera stopped.
    auto source = FrameSource::recorded(write(R"({"frameDuration": 1.0, "loop": false, "frames": [)" +
                                              frame("frames/grey.png") + ", " +
                                              frame("frames/grey.png", R"(, "iso": 800)") + "]}"));
    // Before any delivery, the device shows the first frame's values.
    auto device = CaptureDevice::make(source);
    EXPECT_EQ(device->ISO(), 50.0f) << "the first frame's values before any delivery";
    CaptureSession session;
    session.addInput(CaptureDeviceInput::make(device));
    session.startRunning();
    env.advanceBy(0.5);
    session.stopRunning();
    // Stopped at 0.5 s and left until 1.5 s, which is inside the second frame (1.0 to 2.0 s, no
    // loop).
    env.advanceBy(1.0);
    EXPECT_EQ(device->ISO(), 50.0f) << "no frame while stopped";
    session.startRunning();
    env.advanceBy(1.0 / 30);
    // The first delivery after the restart, at about 1.533 s, shows the second frame's ISO 800,
    // not the first frame where the camera stopped.
    EXPECT_EQ(device->ISO(), 800.0f);
    session.stopRunning();
}

}  // namespace
