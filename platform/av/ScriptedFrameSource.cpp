/*
 * Hands frames pushed by a test out one per frameAt call from a mutex-guarded queue. push
 * normalizes the image outside the lock and appends it; frameAt moves the front into last_ and
 * returns a copy of it, falling back to last_ when the queue is empty and repeating is on. The
 * counters are read under the same lock.
 */
#include "platform/av/ScriptedFrameSource.h"

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "platform/av/PixelBuffer.h"

namespace av {

ScriptedFrameSource::ScriptedFrameSource(double frameRate, FrameValues initialValues)
    : FrameSource(frameRate), initialValues_(initialValues) {}

void ScriptedFrameSource::push(const cv::Mat& image, FrameValues values) {
    Frame frame;
    frame.luma = std::make_shared<const cv::Mat>(toFrameImage(image));
    frame.values = values;
    frame.attachments = sharedAttachmentsWithExif(defaultExif());
    push(std::move(frame));
}

// The conversion runs before the lock is taken, so a slow resize never holds up frameAt.
void ScriptedFrameSource::push(Frame frame) {
    if (frame.luma && (frame.luma->type() != CV_8UC1 || frame.luma->cols != PixelBuffer::frameWidth ||
                       frame.luma->rows != PixelBuffer::frameHeight)) {
        frame.luma = std::make_shared<const cv::Mat>(toFrameImage(*frame.luma));
    }
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(frame));
}

void ScriptedFrameSource::setRepeatsLastFrame(bool repeats) {
    std::lock_guard lock(mutex_);
    repeatsLastFrame_ = repeats;
}

std::size_t ScriptedFrameSource::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::size_t ScriptedFrameSource::deliveredCount() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::optional<Frame> ScriptedFrameSource::frameAt(foundation::Nanoseconds) {
    std::lock_guard lock(mutex_);
    // sceneTime is ignored, so only push order decides which frame comes out. Every delivery,
    // whether new or repeated, counts in delivered_.
    if (!pending_.empty()) {
        last_ = std::move(pending_.front());
        pending_.pop_front();
    } else if (!repeatsLastFrame_ || !last_) {
        return std::nullopt;
    }
    ++delivered_;
    return last_;
}

}  // namespace av
