/*
 * Runs each session's frame clock on the main run loop and hands the first input camera's frames
 * to the outputs. startRunning numbers a new run, stamps its start, reads the rate and schedules
 * one task; each task delivers the frame due at its time, wrapped once per pixel format, then
 * schedules the next. All mutable state sits in a shared State under its mutex, and tasks reach it
 * through a weak pointer plus the run number.
 */
#include "platform/av/CaptureSession.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureDeviceInput.h"
#include "platform/av/CaptureVideoDataOutput.h"
#include "platform/av/FrameSource.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/PixelBufferPool.h"
#include "platform/av/SampleBuffer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace av {
using foundation::Nanoseconds;
using foundation::RunLoop;

namespace {

// Rate used when there is no input or the first input's camera has no frame source.
constexpr double fallbackFrameRate = 30.0;
// Kinds of buffer kept ready at once: one per output format, and a few more for scripted frames
// that choose their own row length.
constexpr std::size_t maximumPools = 4;

}  // namespace

// Held by shared_ptr so scheduled tasks can refer to it weakly; once the session is destroyed a
// queued task finds the pointer expired and does nothing.
struct CaptureSession::State : std::enable_shared_from_this<CaptureSession::State> {
    mutable std::mutex mutex;
    SessionPreset preset = SessionPreset::high;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs;
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs;
    // By key path; only "running" is ever reported.
    std::map<std::string, foundation::ObserverList<const KeyValueChange&>> observers;
    bool running = false;
    bool reportsRunningChanges = true;
    // The frame clock of the current run.
    std::uint64_t run = 0;
    Nanoseconds start{0};
    double frameRate = fallbackFrameRate;
    std::uint64_t frameIndex = 0;
    RunLoop::TaskId pendingTask = 0;
    std::size_t frames = 0;
    // Recycled pixel buffers by kind, most recently used last; used on the main thread only.
    std::vector<std::shared_ptr<PixelBufferPool>> pools;

    // Computed from k each time instead of adding a period, so rounding never accumulates: at 30
    // fps frame 1 is due 33,333,333 ns after start and frame 3 exactly 100,000,000 ns.
    Nanoseconds dueTime(std::uint64_t k) const {
        return start + Nanoseconds(static_cast<std::int64_t>(std::llround(static_cast<double>(k) * 1e9 / frameRate)));
    }

    // Schedules the next frame after `now`, skipping frame times the loop has already passed.
    void scheduleNextLocked(Nanoseconds now) {
        const double elapsed = static_cast<double>((now - start).count());
        // Example at 30 fps: a delivery ending 120 ms after start gives 3.6 periods, floor 3, so
        // frameIndex becomes max(2, 4) = 4, due at 133.3 ms, and frames 2 and 3 are skipped.
        const auto passed = static_cast<std::uint64_t>(std::max(0.0, std::floor(elapsed * frameRate / 1e9)));
        frameIndex = std::max(frameIndex + 1, passed + 1);
        // The task holds State weakly and carries its run number, so a destroyed session, or a
        // task from before a stop and restart (which bumps run), delivers nothing.
        std::weak_ptr<State> weak = weak_from_this();
        const std::uint64_t thisRun = run;
        const Nanoseconds due = dueTime(frameIndex);
        pendingTask = RunLoop::main().schedule(due, [weak, thisRun, due] {
            if (auto state = weak.lock()) state->deliverFrame(thisRun, due);
        });
    }

    // The frame of time `due`, whenever the loop gets to it: a frame run late (the loop's leeway,
    // a busy loop) shows what the scene showed at its own time, with that time on it.
    void deliverFrame(std::uint64_t thisRun, Nanoseconds due) {
        std::shared_ptr<CaptureDevice> device;
        std::vector<std::shared_ptr<CaptureVideoDataOutput>> targets;
        {
            std::lock_guard lock(mutex);
            // Ends the clock without rescheduling for a stopped session or a superseded run.
            if (!running || run != thisRun) return;
            pendingTask = 0;
            // Only the first input feeds frames; device and outputs are copied so the camera and
            // delegates run without the session mutex, which a main-queue delegate calling back
            // into the session would deadlock on.
            if (!inputs.empty()) device = inputs.front()->device();
            targets = outputs;
        }
        if (device) {
            // When the camera yields no frame nothing is counted or sent, but the clock still
            // ticks below.
            if (auto frame = device->nextFrame(due)) {
                {
                    std::lock_guard lock(mutex);
                    ++frames;
                }
                send(*frame, due, targets);
            }
        }
        // Read after delivery, so time spent delivering counts and frame times already passed are
        // skipped.
        const Nanoseconds now = RunLoop::main().now();
        std::lock_guard lock(mutex);
        // Checked again because the lock was released: the session may have stopped, restarted or
        // scheduled another task during delivery.
        if (running && run == thisRun && pendingTask == 0) scheduleNextLocked(now);
    }

    void send(const Frame& frame, Nanoseconds now, const std::vector<std::shared_ptr<CaptureVideoDataOutput>>& targets) {
        // The sample's timestamp is the frame's due time in nanoseconds, not the time it actually
        // ran.
        const Time time(now.count(), 1'000'000'000);
        // One buffer per pixel format asked for, shared by the outputs that asked for it.
        std::map<PixelFormatType, std::shared_ptr<SampleBuffer>> samples;
        for (const auto& output : targets) {
            const PixelFormatType format = output->pixelFormatType();
            auto& sample = samples[format];
            if (!sample) {
                std::shared_ptr<PixelBuffer> pixels;
                // A frame without luma still gets a sample buffer, carrying only the attachments
                // and timestamp.
                if (frame.luma) pixels = pixelBuffer(frame.luma, frame.lumaBytesPerRow, format);
                sample = SampleBuffer::make(std::move(pixels), frame.attachments, time);
            }
            output->deliver(sample);
        }
    }

    std::shared_ptr<PixelBuffer> pixelBuffer(const std::shared_ptr<const cv::Mat>& luma, std::size_t bytesPerRow,
                                             PixelFormatType format) {
        // Pools are matched by the attributes derived from the image, its row length and the
        // format.
        const auto attributes = PixelBufferPool::attributesFor(*luma, bytesPerRow, format);
        auto found = std::find_if(pools.begin(), pools.end(),
                                  [&](const auto& pool) { return pool->attributes() == attributes; });
        if (found == pools.end()) {
            // The least recently used pool sits at the front: with [A, B, C, D], a hit on B gives
            // [A, C, D, B], then a miss for E evicts A, giving [C, D, B, E].
            if (pools.size() == maximumPools) pools.erase(pools.begin());
            pools.push_back(PixelBufferPool::make(attributes));
            found = pools.end() - 1;
        } else {
            std::rotate(found, found + 1, pools.end());
            found = pools.end() - 1;
        }
        return (*found)->pixelBuffer(luma);
    }

    void reportLocked(bool value) {
        // Nothing is queued when reports are switched off or nobody observes running.
        if (!reportsRunningChanges) return;
        auto running = observers.find("running");
        if (running == observers.end() || running->second.size() == 0) return;
        // Observers of the moment of the change; one that ends before the report runs is skipped.
        observationQueue().async([deliver = running->second.snapshot(), value] { deliver(KeyValueChange{"running", value}); });
    }
};

CaptureSession::CaptureSession() : state_(std::make_shared<State>()) {}

// Stops the clock and cancels the pending frame; a task already running sees running false and
// ends. No change is reported.
CaptureSession::~CaptureSession() {
    std::lock_guard lock(state_->mutex);
    state_->running = false;
    if (state_->pendingTask != 0) RunLoop::main().cancel(state_->pendingTask);
}

SessionPreset CaptureSession::sessionPreset() const {
    std::lock_guard lock(state_->mutex);
    return state_->preset;
}

bool CaptureSession::canSetSessionPreset(SessionPreset preset) const {
    std::lock_guard lock(state_->mutex);
    // With no inputs every preset is allowed.
    return std::all_of(state_->inputs.begin(), state_->inputs.end(),
                       [preset](const auto& input) { return input->device()->supportsSessionPreset(preset); });
}

void CaptureSession::setSessionPreset(SessionPreset preset) {
    if (!canSetSessionPreset(preset)) throw std::invalid_argument("a camera of the session does not support the preset");
    std::lock_guard lock(state_->mutex);
    state_->preset = preset;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    if (!input) return false;
    std::lock_guard lock(state_->mutex);
    for (const auto& existing : state_->inputs) {
        // Rejects the same input twice and a second input on a camera the session already has.
        if (existing == input || existing->device() == input->device()) return false;
    }
    // The camera must support the current preset, so a preset set earlier restricts which cameras
    // can join.
    return input->device()->supportsSessionPreset(state_->preset);
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    if (!canAddInput(input)) throw std::invalid_argument("the input cannot be added to the session");
    std::lock_guard lock(state_->mutex);
    state_->inputs.push_back(std::move(input));
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard lock(state_->mutex);
    // Removes every copy and ignores an absent input; a running session uses the new first input
    // from its next frame but keeps its starting rate.
    std::erase(state_->inputs, input);
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(state_->mutex);
    return state_->inputs;
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const {
    if (!output) return false;
    std::lock_guard lock(state_->mutex);
    return std::find(state_->outputs.begin(), state_->outputs.end(), output) == state_->outputs.end();
}

void CaptureSession::addOutput(std::shared_ptr<CaptureVideoDataOutput> output) {
    if (!canAddOutput(output)) throw std::invalid_argument("the output cannot be added to the session");
    std::lock_guard lock(state_->mutex);
    state_->outputs.push_back(std::move(output));
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) {
    std::lock_guard lock(state_->mutex);
    std::erase(state_->outputs, output);
}

std::vector<std::shared_ptr<CaptureVideoDataOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(state_->mutex);
    return state_->outputs;
}

void CaptureSession::startRunning() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.running) return;
    s.running = true;
    ++s.run;
    s.start = RunLoop::main().now();
    s.frameIndex = 0;
    s.frameRate = fallbackFrameRate;
    if (!s.inputs.empty()) {
        const auto& device = s.inputs.front()->device();
        device->beginScene(s.start);
        if (auto source = device->frameSource()) s.frameRate = source->frameRate();
    }
    // now equals start here, so the first frame scheduled is frame 1, one period after the start.
    s.scheduleNextLocked(s.start);
    s.reportLocked(true);
}

void CaptureSession::stopRunning() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (!s.running) return;
    s.running = false;
    // Cancelled under the lock, so this run schedules nothing afterwards; a task already running
    // sees running false.
    if (s.pendingTask != 0) RunLoop::main().cancel(s.pendingTask);
    s.pendingTask = 0;
    s.reportLocked(false);
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
}

foundation::Observation CaptureSession::addObserver(std::string keyPath,
                                                    std::function<void(const KeyValueChange&)> handler) {
    std::lock_guard lock(state_->mutex);
    return state_->observers[std::move(keyPath)].add(std::move(handler));
}

foundation::DispatchQueue& CaptureSession::observationQueue() {
    // Never destroyed: reports may still be queued while the program exits.
    static auto* queue = new std::shared_ptr<foundation::DispatchQueue>(foundation::DispatchQueue::make("av.capture-session"));
    return **queue;
}

void CaptureSession::setReportsRunningChanges(bool reports) {
    std::lock_guard lock(state_->mutex);
    state_->reportsRunningChanges = reports;
}

std::size_t CaptureSession::frameCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->frames;
}

}  // namespace av
