#pragma once
// Receives the frames of a video data output, on the queue the output was given.
#include <memory>

namespace av {

class CaptureVideoDataOutput;
class SampleBuffer;

class CaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;

    virtual void captureOutput(CaptureVideoDataOutput& output, const std::shared_ptr<SampleBuffer>& sampleBuffer) = 0;
    // A frame discarded because the previous one was still waiting on the queue.
    virtual void captureOutputDidDrop(CaptureVideoDataOutput& output, const std::shared_ptr<SampleBuffer>& sampleBuffer) {
        (void)output;
        (void)sampleBuffer;
    }
};

}  // namespace av
