#pragma once
// A capture session's output of video frames to a sample-buffer delegate, called on the queue
// given with it. The delegate is held weakly: once it is gone, frames go nowhere.
//
// Frames for the main queue are handed over in the run-loop task of their frame time. For any
// other queue they are queued; while one is still waiting there, a new frame is discarded when
// alwaysDiscardsLateVideoFrames is true (the default), else queued behind it.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/CaptureTypes.h"
#include "platform/av/CaptureVideoDataOutputSampleBufferDelegate.h"

namespace foundation {
class DispatchQueue;
}

namespace av {

class SampleBuffer;

class CaptureVideoDataOutput : public std::enable_shared_from_this<CaptureVideoDataOutput> {
public:
    static std::shared_ptr<CaptureVideoDataOutput> make();

    CaptureVideoDataOutput(const CaptureVideoDataOutput&) = delete;
    CaptureVideoDataOutput& operator=(const CaptureVideoDataOutput&) = delete;

    // A null delegate or queue stops the delivery.
    // The output holds the queue until another one is set.
    void setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                 std::shared_ptr<foundation::DispatchQueue> queue);
    std::shared_ptr<CaptureVideoDataOutputSampleBufferDelegate> sampleBufferDelegate() const;
    std::shared_ptr<foundation::DispatchQueue> sampleBufferCallbackQueue() const;

    bool alwaysDiscardsLateVideoFrames() const;
    void setAlwaysDiscardsLateVideoFrames(bool discards);

    // The pixel format of the delivered buffers (the video settings' pixel-format key): '420f'
    // or '420v' (luma 16–235), '420v' until set, as the camera's native format. Others throw
    // std::invalid_argument.
    PixelFormatType pixelFormatType() const;
    void setPixelFormatType(PixelFormatType format);
    static std::vector<PixelFormatType> availableVideoPixelFormatTypes();

    // Frames handed to the delegate and frames discarded as late (tests).
    std::size_t deliveredCount() const { return delivered_.load(); }
    std::size_t droppedCount() const { return dropped_.load(); }

private:
    friend class CaptureSession;
    CaptureVideoDataOutput() = default;
    void deliver(const std::shared_ptr<SampleBuffer>& sampleBuffer);

    mutable std::mutex mutex_;
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate_;
    std::shared_ptr<foundation::DispatchQueue> queue_;
    bool discardsLate_ = true;
    PixelFormatType pixelFormat_ = PixelFormatType::yuv420BiPlanarVideoRange;
    std::size_t waiting_ = 0;
    std::atomic<std::size_t> delivered_{0};
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace av
