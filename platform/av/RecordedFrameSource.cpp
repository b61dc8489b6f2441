/*
 * Builds a frame source from a JSON description. load checks the top-level settings, then each
 * frame in order. Each frame's start time is the sum of the durations before it, and each distinct
 * image is decoded once into a shared frame image. Reader turns every problem into a
 * FrameSourceError naming the file and, for a frame, its index. frameIndexAt maps a scene time to
 * the recorded frame covering it, wrapping or holding the last frame, and frameAt pairs that
 * frame's image and values with attachments shared by all frames.
 */
#include "platform/av/RecordedFrameSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "platform/av/FrameSourceError.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ImageCodec.h"

namespace av {
namespace fs = std::filesystem;
using foundation::Nanoseconds;
using nlohmann::json;

namespace {

// The longest duration allowed for any frame, in seconds: one day.
constexpr double longestFrameSeconds = 86400.0;

// A value as a message quotes it: null for NaN, as the file writes it.
std::string written(double value) {
    if (std::isnan(value)) return "null";
    // JSON has no infinity, so an infinite value is named in words. Such a value can arise when a
    // large number is narrowed to float.
    if (std::isinf(value)) return value > 0 ? "a number too large" : "a number too small";
    json number = value;
    return number.dump();
}

class Reader {
public:
    explicit Reader(const fs::path& file) : file_(file) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw FrameSourceError(file_.string() + ": " + what);
    }
    [[noreturn]] void fail(std::size_t frame, const std::string& what) const {
        fail("frames[" + std::to_string(frame) + "]: " + what);
    }

    json parse() const {
        std::error_code error;
        // The error_code overloads keep a missing path from throwing, and a folder gets a message
        // of its own, separate from a missing file.
        if (fs::is_directory(file_, error)) fail("a folder, not a frames file (give the JSON file in it)");
        if (!fs::is_regular_file(file_, error)) fail("no such frames file");
        const auto text = foundation::readFile(file_);
        if (!text) fail("the frames file cannot be read");
        std::string problem;
        auto document = foundation::parseJson(*text, problem);
        if (!document) fail(problem);
        return std::move(*document);
    }

    // A number, or null for NaN; anything else, or a missing key, is an error.
    double value(const json& frame, std::size_t index, const char* key) const {
        const auto it = frame.find(key);
        if (it == frame.end()) fail(index, std::string("\"") + key + "\" is missing");
        // numberOrNull calls the lambda for any other type. fail never returns, so no value comes
        // out in that case.
        return numberOrNull(*it, [&] { fail(index, std::string("\"") + key + "\" must be a number or null"); });
    }

    WhiteBalanceGains gains(const json& frame, std::size_t index) const {
        const auto it = frame.find("whiteBalanceGains");
        if (it == frame.end()) fail(index, "\"whiteBalanceGains\" is missing");
        auto wrong = [&] { fail(index, "\"whiteBalanceGains\" must be a list of three numbers (red, green, blue)"); };
        // All three entries go through the same check, and any wrong one gives one message for the
        // whole list.
        if (!it->is_array() || it->size() != 3) wrong();
        return {static_cast<float>(numberOrNull((*it)[0], wrong)), static_cast<float>(numberOrNull((*it)[1], wrong)),
                static_cast<float>(numberOrNull((*it)[2], wrong))};
    }

    // A duration in whole nanoseconds, above 0 and at most a day.
    Nanoseconds duration(const json& value, const std::string& where) const {
        // A non-number becomes NaN, which fails the comparison below. 0.2 rounds to 200000000 ns,
        // 4e-10 rounds to 0 and is refused, and 1e-9 gives 1.
        const double seconds = value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
        const double ns = std::round(seconds * 1e9);
        if (!(ns >= 1 && seconds <= longestFrameSeconds)) {
            fail(where + " must be a number of seconds above 0 and at most " +
                 std::to_string(static_cast<int>(longestFrameSeconds)));
        }
        return Nanoseconds(static_cast<std::int64_t>(ns));
    }

    // The image path as written, checked to stay inside the frames file's folder.
    fs::path imagePath(const json& frame, std::size_t index) const {
        const auto it = frame.find("image");
        if (it == frame.end()) fail(index, "\"image\" is missing");
        if (!it->is_string() || it->get<std::string>().empty()) fail(index, "\"image\" must be a file name");
        const std::string text = it->get<std::string>();
        const fs::path path(text);
        // A path is kept only if it has no NUL byte, is relative, has no root name or root
        // directory, and has no ".." component. So "a/b.png" passes, while "../b.png" and "/b.png"
        // fail.
        bool inside = text.find('\0') == std::string::npos && !path.is_absolute() && !path.has_root_name() &&
                      !path.has_root_directory();
        for (const fs::path& part : path) inside = inside && part != "..";
        if (!inside) fail(index, "\"image\" must be a path relative to the frames file, inside its folder: \"" + text + "\"");
        return path;
    }

    std::shared_ptr<const cv::Mat> decode(const fs::path& relative, std::size_t index) const {
        // Resolved against the frames file's folder, so image names are relative to that folder
        // and not to the working directory.
        const fs::path full = file_.parent_path() / relative;
        const std::string name = "\"" + relative.generic_string() + "\"";
        std::error_code error;
        if (!fs::is_regular_file(full, error)) fail(index, "no such image " + name);
        const auto bytes = foundation::readFile(full);
        if (!bytes) fail(index, "the image " + name + " cannot be read");
        try {
            const cv::Mat decoded =
                ui::decodeImage(std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()));
            // Each decoder or conversion exception becomes a FrameSourceError naming the image and
            // the frame. fail throws, so no path runs off the end of the function.
            return std::make_shared<const cv::Mat>(FrameSource::toFrameImage(decoded));
        } catch (const ui::ImageCodecError& e) {
            fail(index, "the image " + name + " is not an image that can be decoded (" + e.what() + ")");
        } catch (const cv::Exception& e) {
            fail(index, "the image " + name + " cannot be decoded (" + e.what() + ")");
        } catch (const std::invalid_argument& e) {
            fail(index, "the image " + name + " cannot be used: " + e.what());
        }
    }

private:
    template <typename Fail>
    static double numberOrNull(const json& value, Fail wrong) {
        // In the format, null stands for NaN, matching how written() quotes it.
        if (value.is_null()) return std::numeric_limits<double>::quiet_NaN();
        if (!value.is_number()) wrong();
        return value.get<double>();
    }

    fs::path file_;
};

}  // namespace

RecordedFrameSource::RecordedFrameSource(double frameRate, std::vector<RecordedFrame> frames, bool loops,
                                         std::shared_ptr<const nlohmann::json> attachments)
    : FrameSource(frameRate), frames_(std::move(frames)), loops_(loops), attachments_(std::move(attachments)) {
    // load refuses an empty list, so back() exists. The total is the last frame's end: frames of
    // 0.2 s and 0.4 s give 600000000 ns.
    total_ = frames_.back().start + frames_.back().duration;
}

std::shared_ptr<RecordedFrameSource> RecordedFrameSource::load(const fs::path& file, Exposures exposures) {
    const Reader reader(file);
    const json document = reader.parse();
    if (!document.is_object()) reader.fail("the top level must be an object with a \"frames\" list");

    double frameRate = 30.0;
    if (const auto it = document.find("frameRate"); it != document.end()) {
        // A non-number becomes NaN, which fails the range check.
        frameRate = it->is_number() ? it->get<double>() : std::numeric_limits<double>::quiet_NaN();
        if (!(frameRate >= minimumFrameRate && frameRate <= maximumFrameRate)) {
            reader.fail("\"frameRate\" must be a number of frames per second from 0.1 to 1000");
        }
    }
    bool loops = true;
    if (const auto it = document.find("loop"); it != document.end()) {
        if (!it->is_boolean()) reader.fail("\"loop\" must be true or false");
        loops = it->get<bool>();
    }
    json exif = FrameSource::defaultExif();
    if (const auto it = document.find("exif"); it != document.end()) {
        if (!it->is_object() && !it->is_null()) reader.fail("\"exif\" must be an object or null");
        // A null "exif" is kept as null; it does not fall back to the default.
        exif = *it;
    }
    // Without "frameDuration", each frame lasts one delivery period: at 30 frames per second,
    // round(1e9 / 30) = 33333333 ns.
    Nanoseconds defaultDuration(static_cast<std::int64_t>(std::round(1e9 / frameRate)));
    if (const auto it = document.find("frameDuration"); it != document.end()) {
        defaultDuration = reader.duration(*it, "\"frameDuration\"");
    }

    const auto list = document.find("frames");
    if (list == document.end() || !list->is_array() || list->empty()) {
        reader.fail("\"frames\" must be a non-empty list");
    }
    if (list->size() > maximumFrames) {
        reader.fail("more than " + std::to_string(maximumFrames) + " frames");
    }

    // Keyed by the path as written, in generic form, so frames naming one image share one decoded
    // Mat.
    std::map<std::string, std::shared_ptr<const cv::Mat>> images;
    std::vector<RecordedFrame> frames;
    frames.reserve(list->size());
    Nanoseconds start{0};
    for (std::size_t index = 0; index < list->size(); ++index) {
        const json& item = (*list)[index];
        if (!item.is_object()) reader.fail(index, "must be an object");
        RecordedFrame frame;
        const fs::path path = reader.imagePath(item, index);
        frame.imagePath = path.generic_string();
        // Read in the order of the format, so the first problem is the one reported.
        const double aperture = reader.value(item, index, "aperture");
        const double exposureTime = reader.value(item, index, "exposureTime");
        const double iso = reader.value(item, index, "iso");
        const double targetOffset = reader.value(item, index, "targetOffset");
        const WhiteBalanceGains gains = reader.gains(item, index);
        frame.values = FrameValues::make(static_cast<float>(aperture), exposureTime, static_cast<float>(iso),
                                         static_cast<float>(targetOffset), gains);
        // In asWritten mode the values pass through unchecked, NaN included.
        if (exposures == Exposures::asACameraReports) {
            // As the values are kept: a number beyond a float's range is no more finite.
            const auto positive = [&](const char* key, double value) {
                if (!(std::isfinite(value) && value > 0)) {
                    reader.fail(index, std::string("\"") + key + "\" must be a number above 0, not " + written(value));
                }
            };
            positive("aperture", frame.values.lensAperture);
            // Kept in whole nanoseconds.
            if (!(std::isfinite(exposureTime) && frame.values.exposureDuration.seconds() > 0)) {
                reader.fail(index, "\"exposureTime\" must be a number of seconds from 1e-9, not " + written(exposureTime));
            }
            positive("iso", frame.values.ISO);
            if (!std::isfinite(frame.values.exposureTargetOffset)) {
                reader.fail(index, "\"targetOffset\" must be a finite number, not " + written(frame.values.exposureTargetOffset));
            }
            // Each gain is checked after narrowing to float, and the first bad one in red, green,
            // blue order is reported.
            for (const float gain : {gains.redGain, gains.greenGain, gains.blueGain}) {
                if (!(std::isfinite(gain) && gain > 0)) {
                    reader.fail(index, "\"whiteBalanceGains\" must be three numbers above 0, not " + written(gain));
                }
            }
        }
        frame.duration = defaultDuration;
        if (const auto it = item.find("duration"); it != item.end()) {
            frame.duration = reader.duration(*it, "frames[" + std::to_string(index) + "]: \"duration\"");
        }
        // Start times accumulate: durations of 0.2 s, 0.2 s and 0.4 s give starts of 0, 200000000
        // and 400000000 ns.
        frame.start = start;
        start += frame.duration;

        // operator[] inserts an empty pointer for a new path, so images.size() already counts it:
        // the 1001st distinct image fails before it is decoded.
        auto& image = images[frame.imagePath];
        if (!image) {
            if (images.size() > maximumImages) {
                reader.fail("more than " + std::to_string(maximumImages) + " different images");
            }
            image = reader.decode(path, index);
        }
        frame.luma = image;
        frames.push_back(std::move(frame));
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<RecordedFrameSource>(
        new RecordedFrameSource(frameRate, std::move(frames), loops, FrameSource::sharedAttachmentsWithExif(exif)));
}

std::size_t RecordedFrameSource::frameIndexAt(Nanoseconds sceneTime) const {
    // A negative time shows the first frame. Past the end, a looping sequence wraps by the
    // remainder and a non-looping one holds the last frame.
    Nanoseconds t = std::max(sceneTime, Nanoseconds(0));
    if (t >= total_) {
        if (!loops_) return frames_.size() - 1;
        t = t % total_;
    }
    // upper_bound finds the first frame starting after t, and the frame before it covers t. With
    // starts of 0, 200 and 400 ms and a 600 ms total, 650 ms wraps to 50 ms, upper_bound points at
    // index 1, and frame 0 is shown. The first frame starts at 0, so the result never drops below
    // 0.
    const auto after = std::upper_bound(frames_.begin(), frames_.end(), t,
                                        [](Nanoseconds time, const RecordedFrame& f) { return time < f.start; });
    return static_cast<std::size_t>(after - frames_.begin()) - 1;
}

std::optional<Frame> RecordedFrameSource::frameAt(Nanoseconds sceneTime) {
    const RecordedFrame& recorded = frames_[frameIndexAt(sceneTime)];
    Frame frame;
    frame.luma = recorded.luma;
    frame.values = recorded.values;
    // Every delivered frame shares the one attachments object built from the exif at load.
    frame.attachments = attachments_;
    return frame;
}

}  // namespace av
