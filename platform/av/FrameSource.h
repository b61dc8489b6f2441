#pragma once
// Where a capture device's frames come from on Linux. Three kinds:
//  - still: one image with fixed exposure values, delivered again and again (screenshot mode,
//    the program's embedded default);
//  - scripted (ScriptedFrameSource): frames pushed by a test, each delivered once, in order;
//  - recorded (RecordedFrameSource): a sequence described by a JSON file, frame images with
//    each frame's exposure values, shown for its duration and usually looped.
// A running capture session delivers frameRate() frames per second of the run loop's time.
// Images of another size or with colour are made 640 × 480 grey.
#include <filesystem>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/av/Frame.h"
#include "platform/av/FrameValues.h"
#include "platform/foundation/Clock.h"

namespace ui {
class Image;
}

namespace av {

class ScriptedFrameSource;
class RecordedFrameSource;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    // Frames delivered per second while a session runs.
    static constexpr double minimumFrameRate = 0.1;
    static constexpr double maximumFrameRate = 1000.0;
    double frameRate() const { return frameRate_; }

    // What the device reports before its first frame.
    virtual FrameValues initialValues() const = 0;
    // The frame to deliver when the scene has run for `sceneTime` (run-loop time since the
    // device first started); none: nothing is delivered this time. Called on the main thread.
    virtual std::optional<Frame> frameAt(foundation::Nanoseconds sceneTime) = 0;

    // The EXIF dictionary our sources attach unless told otherwise.
    static nlohmann::json defaultExif();

    // One image (any size, grey or colour, 8-bit) with fixed values. Throws std::invalid_argument
    // for an empty image or a frame rate that is not in [0.1, 1000].
    // Without `exif`, the frames carry defaultExif().
    static std::shared_ptr<FrameSource> still(const cv::Mat& image, FrameValues values, double frameRate = 30.0);
    static std::shared_ptr<FrameSource> still(const cv::Mat& image, FrameValues values, double frameRate,
                                              nlohmann::json exif);
    static std::shared_ptr<FrameSource> still(const ui::Image& image, FrameValues values, double frameRate = 30.0);
    static std::shared_ptr<FrameSource> still(const ui::Image& image, FrameValues values, double frameRate,
                                              nlohmann::json exif);
    static std::shared_ptr<ScriptedFrameSource> scripted(double frameRate = 30.0);
    // Throws FrameSourceError (see RecordedFrameSource::load); `asACameraReports`: see there.
    static std::shared_ptr<RecordedFrameSource> recorded(const std::filesystem::path& file, bool asACameraReports = false);

    // The image as a frame's luma: 640 × 480, one 8-bit channel. Colour is converted to grey,
    // 16-bit samples to 8-bit, other sizes are scaled (area averaging when shrinking, bilinear
    // when enlarging). Throws std::invalid_argument for an empty or unsupported matrix.
    static cv::Mat toFrameImage(const cv::Mat& image);

    // The attachments of a frame carrying this EXIF dictionary (none for a null one).
    static nlohmann::json attachmentsWithExif(const nlohmann::json& exif);
    // The same, to share between frames (Frame::attachments).
    static std::shared_ptr<const nlohmann::json> sharedAttachmentsWithExif(const nlohmann::json& exif);

protected:
    // Throws std::invalid_argument for a rate that is not in [0.1, 1000].
    explicit FrameSource(double frameRate);

private:
    double frameRate_;
};

}  // namespace av
