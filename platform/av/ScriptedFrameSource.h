#pragma once
// Frames pushed by a test. Each pushed frame is delivered once, in order, one per frame time;
// when none is waiting the last one is delivered again (a camera keeps sending frames), unless
// repeating is switched off, and before the first push nothing is delivered. Push from the main
// thread.
#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/av/FrameSource.h"

namespace av {

class ScriptedFrameSource final : public FrameSource {
public:
    explicit ScriptedFrameSource(double frameRate = 30.0, FrameValues initialValues = {});

    // A frame with this image (any size or colour; scaled to 640 × 480 grey) and these values,
    // with the default EXIF attachments.
    void push(const cv::Mat& image, FrameValues values);
    // A frame as given: `frame.luma` may be null (a sample without an image buffer) and
    // `frame.lumaBytesPerRow` chooses the luma plane's row length. A luma of another size or
    // type is converted.
    void push(Frame frame);

    void setRepeatsLastFrame(bool repeats);
    std::size_t pendingCount() const;
    std::size_t deliveredCount() const;

    FrameValues initialValues() const override { return initialValues_; }
    std::optional<Frame> frameAt(foundation::Nanoseconds sceneTime) override;

private:
    mutable std::mutex mutex_;
    FrameValues initialValues_;
    std::deque<Frame> pending_;
    std::optional<Frame> last_;
    bool repeatsLastFrame_ = true;
    std::size_t delivered_ = 0;
};

}  // namespace av
