#pragma once
// A capture session: camera inputs, video data outputs and a preset. While it runs, it delivers
// the first input camera's frames to its outputs at the frame source's rate, in the run loop's
// time: frame k is due k / rate seconds after the start (first frame one period after it), so
// one second of virtual time brings exactly `rate` frames, and the camera's exposure values
// follow the frame being delivered.
//
// startRunning and stopRunning block the queue they are called on until the session has
// changed state (here: they change it before they return) and are meant for a background queue.
// The change of "running" is reported to observers on observationQueue(), a queue of its own
// (drained by the tests), as the phone reports it on a thread of its own. Calling start while
// running, or stop while stopped, changes and reports nothing.
//
// Safe to use from any thread. Frames are produced on the main run loop.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/CaptureTypes.h"
#include "platform/av/KeyValueChange.h"
#include "platform/foundation/ObserverList.h"

namespace foundation {
class DispatchQueue;
}

namespace av {

class CaptureDeviceInput;
class CaptureVideoDataOutput;

class CaptureSession {
public:
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Initially `high`. A preset can be set when every input's camera supports it;
    // setSessionPreset throws std::invalid_argument otherwise.
    SessionPreset sessionPreset() const;
    bool canSetSessionPreset(SessionPreset preset) const;
    void setSessionPreset(SessionPreset preset);

    // An input can be added once, when its camera supports the session's preset; an output
    // once. addInput/addOutput throw std::invalid_argument when they cannot.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(std::shared_ptr<CaptureDeviceInput> input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    bool canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const;
    void addOutput(std::shared_ptr<CaptureVideoDataOutput> output);
    void removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs() const;

    void startRunning();
    void stopRunning();
    bool isRunning() const;

    // Observes a property; only "running" changes. The handler runs on observationQueue().
    [[nodiscard]] foundation::Observation addObserver(std::string keyPath,
                                                  std::function<void(const KeyValueChange&)> handler);
    static foundation::DispatchQueue& observationQueue();

    // Test hook: a session that changes state but never reports it (a camera that hangs).
    void setReportsRunningChanges(bool reports);
    // Frames delivered since the session was made.
    std::size_t frameCount() const;

    struct State;  // shared with the scheduled frame tasks

private:
    std::shared_ptr<State> state_;
};

}  // namespace av
