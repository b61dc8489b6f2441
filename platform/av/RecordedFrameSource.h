#pragma once
// A recorded sequence described by a JSON file (README.md gives the format): frame images, named
// relative to the file, with each frame's lens aperture, exposure time, ISO, exposure target
// offset and white-balance gains. Each recorded frame is shown for its duration (so at 30
// deliveries per second a 0.2 s frame is delivered six times); at the end the sequence starts
// again unless "loop" is false, in which case the last frame stays.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/FrameSource.h"

namespace av {

class RecordedFrameSource final : public FrameSource {
public:
    struct RecordedFrame {
        std::string imagePath;                  // as written in the file
        std::shared_ptr<const cv::Mat> luma;    // 640 × 480 grey; shared by frames naming one image
        FrameValues values;
        foundation::Nanoseconds start{0};       // since the sequence began
        foundation::Nanoseconds duration{0};
    };

    // Reads the file and every image it names. Throws FrameSourceError with a message naming the
    // file (and the frame) for: a file that is missing or unreadable, text that is not JSON, a
    // missing or mistyped entry, an image path that is absolute or leaves the file's folder, an
    // image that cannot be read, and sequences beyond the limits below.
    //
    // The values pass through as written (null for NaN) unless `exposures` is `asACameraReports`:
    // then an exposure no camera reports is refused the same way: an aperture, exposure time, ISO
    // or white-balance gain that is not a finite number above 0, or a target offset that is not
    // finite.
    enum class Exposures { asWritten, asACameraReports };
    static std::shared_ptr<RecordedFrameSource> load(const std::filesystem::path& file, Exposures exposures = Exposures::asWritten);

    static constexpr std::size_t maximumFrames = 100000;
    static constexpr std::size_t maximumImages = 1000;  // distinct images, 300 KB each once decoded

    const std::vector<RecordedFrame>& frames() const { return frames_; }
    bool loops() const { return loops_; }
    foundation::Nanoseconds totalDuration() const { return total_; }
    // Which recorded frame is shown at this scene time.
    std::size_t frameIndexAt(foundation::Nanoseconds sceneTime) const;

    FrameValues initialValues() const override { return frames_.front().values; }
    std::optional<Frame> frameAt(foundation::Nanoseconds sceneTime) override;

private:
    RecordedFrameSource(double frameRate, std::vector<RecordedFrame> frames, bool loops,
                        std::shared_ptr<const nlohmann::json> attachments);

    std::vector<RecordedFrame> frames_;
    bool loops_;
    std::shared_ptr<const nlohmann::json> attachments_;
    foundation::Nanoseconds total_{0};
};

}  // namespace av
