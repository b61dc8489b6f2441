/*
 * Hands each session sample buffer to the delegate on its queue. On the main queue the delegate is
 * called at once on the caller's thread; on any other queue the call is posted, and with
 * alwaysDiscardsLateVideoFrames on, a frame arriving while an earlier one is still queued is
 * reported as dropped instead. Settings, delegate and queue share one mutex; queued work keeps the
 * output alive and holds the delegate weakly.
 */
#include "platform/av/CaptureVideoDataOutput.h"

#include <stdexcept>
#include <utility>

#include "platform/av/SampleBuffer.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

std::shared_ptr<CaptureVideoDataOutput> CaptureVideoDataOutput::make() {
    return std::shared_ptr<CaptureVideoDataOutput>(new CaptureVideoDataOutput());
}

void CaptureVideoDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                                     std::shared_ptr<foundation::DispatchQueue> queue) {
    std::shared_ptr<foundation::DispatchQueue> previous;  // released outside the lock
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    previous = std::exchange(queue_, std::move(queue));
}

std::shared_ptr<CaptureVideoDataOutputSampleBufferDelegate> CaptureVideoDataOutput::sampleBufferDelegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

std::shared_ptr<foundation::DispatchQueue> CaptureVideoDataOutput::sampleBufferCallbackQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

bool CaptureVideoDataOutput::alwaysDiscardsLateVideoFrames() const {
    std::lock_guard lock(mutex_);
    return discardsLate_;
}

void CaptureVideoDataOutput::setAlwaysDiscardsLateVideoFrames(bool discards) {
    std::lock_guard lock(mutex_);
    discardsLate_ = discards;
}

PixelFormatType CaptureVideoDataOutput::pixelFormatType() const {
    std::lock_guard lock(mutex_);
    return pixelFormat_;
}

void CaptureVideoDataOutput::setPixelFormatType(PixelFormatType format) {
    // Only the two 420 formats are accepted; BGRA throws even though the enumeration has it.
    if (format != PixelFormatType::yuv420BiPlanarFullRange && format != PixelFormatType::yuv420BiPlanarVideoRange) {
        throw std::invalid_argument("the video data output delivers '420f' or '420v' buffers only");
    }
    std::lock_guard lock(mutex_);
    pixelFormat_ = format;
}

std::vector<PixelFormatType> CaptureVideoDataOutput::availableVideoPixelFormatTypes() {
    return {PixelFormatType::yuv420BiPlanarVideoRange, PixelFormatType::yuv420BiPlanarFullRange};
}

void CaptureVideoDataOutput::deliver(const std::shared_ptr<SampleBuffer>& sampleBuffer) {
    std::shared_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate;
    std::shared_ptr<foundation::DispatchQueue> queue;
    bool late = false;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
        queue = queue_;
        // Without a live delegate or a queue the frame is discarded, with no drop reported and no
        // count changed.
        if (!delegate || !queue) return;
        if (!queue->isMain()) {
            // Example: with discarding on and one delivery still queued, waiting_ is 1 and this
            // frame is late; with discarding off every frame is queued and waiting_ keeps rising.
            late = waiting_ > 0 && discardsLate_;
            if (!late) ++waiting_;
        }
    }
    if (queue->isMain()) {
        ++delivered_;
        delegate->captureOutput(*this, sampleBuffer);
        return;
    }
    // Queued work holds the delegate weakly: one that is gone by then is not called.
    auto self = shared_from_this();
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> weakDelegate = delegate;
    delegate.reset();
    if (late) {
        ++dropped_;
        queue->async([self, weakDelegate, sampleBuffer] {
            if (auto d = weakDelegate.lock()) d->captureOutputDidDrop(*self, sampleBuffer);
        });
        return;
    }
    queue->async([self, weakDelegate, sampleBuffer] {
        {
            std::lock_guard lock(self->mutex_);
            // Decremented before the call and even when the delegate is gone, so waiting_ counts
            // queued tasks and the slot frees as soon as this frame's task starts.
            --self->waiting_;
        }
        if (auto d = weakDelegate.lock()) {
            ++self->delivered_;
            d->captureOutput(*self, sampleBuffer);
        }
    });
}

}  // namespace av
