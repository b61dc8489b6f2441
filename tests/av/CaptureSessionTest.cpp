/*
 * Runs a capture session in virtual time and checks what reaches a recording delegate. Each test
 * wires a camera device fed by a frame source, through a device input, into a session whose video
 * data output hands sample buffers to a Recorder on a chosen dispatch queue. Tests then move time
 * with the test environment or a manual run-loop clock and drain queues by hand, so delivery
 * order, dropping and queue ownership can be checked. The wire helper sets the frame source,
 * preset, input, pixel format and delegate, and adds the output last; the running tests rely on
 * this setup before startRunning.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureDeviceInput.h"
#include "platform/av/CaptureSession.h"
#include "platform/av/CaptureVideoDataOutput.h"
#include "platform/av/FrameSource.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/ScriptedFrameSource.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using namespace av;
using foundation::DispatchQueue;
using foundation::QualityOfService;

namespace {

// Keeps a shared_ptr to every delivered sample, so the buffers stay held until the vector is
// cleared. FramesStillHeldKeepTheirPixels relies on this, and
// ARunningCameraRecyclesItsPixelBuffers clears the vector to avoid it.
struct Recorder : CaptureVideoDataOutputSampleBufferDelegate {
    std::vector<std::shared_ptr<SampleBuffer>> samples;
    std::vector<double> times;  // s, run-loop time of each delivery
    // Counts captureOutputDidDrop calls, so tests can compare it with the output's own
    // droppedCount.
    int dropped = 0;
    // Optional hook that runs after a sample is stored, on the delivery queue. Tests use it to
    // read device state at the moment each frame is delivered.
    std::function<void(const std::shared_ptr<SampleBuffer>&)> onFrame;

    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample) override {
        samples.push_back(sample);
        // The time always comes from the main run loop, even when the delegate's queue is another
        // one.
        times.push_back(foundation::RunLoop::main().nowSeconds());
        if (onFrame) onFrame(sample);
    }
    void captureOutputDidDrop(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>&) override { ++dropped; }
};

// Matches the vga640x480 preset size. Tests read the single grey level back with firstLumaByte to
// tell which frame arrived.
cv::Mat uniform(int grey) { return cv::Mat(480, 640, CV_8UC1, cv::Scalar(grey)); }

// The first luma byte of a delivered frame (the scripted frames are uniform).
int firstLumaByte(const SampleBuffer& sample) {
    // Dereferences imageBuffer without a check, so only call this for samples that carry an image.
    auto& pixels = *sample.imageBuffer();
    // Only reads the first byte of plane 0, between a read-only lock and an unlock with the same
    // flag.
    pixels.lockBaseAddress(PixelBufferLockFlags::readOnly);
    const int value = pixels.baseAddressOfPlane(0)[0];
    pixels.unlockBaseAddress(PixelBufferLockFlags::readOnly);
    return value;
}

// Members are built in declaration order, so env exists before the device, session and output, and
// it outlives them when they are destroyed in reverse order.
struct CaptureSessionTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    std::shared_ptr<CaptureDevice> device = CaptureDevice::frontCamera();
    CaptureSession session;
    std::shared_ptr<CaptureVideoDataOutput> output = CaptureVideoDataOutput::make();
    // The output holds its delegate weakly (AGoneDelegateGetsNoFrames), so this pointer is what
    // keeps the Recorder alive.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // By default frames are delivered on the main queue, which the environment's time advances
    // run.
    void wire(std::shared_ptr<FrameSource> source,
              std::shared_ptr<DispatchQueue> queue = DispatchQueue::main().shared_from_this()) {
        device->setFrameSource(std::move(source));
        // The preset is set before addInput because addInput throws for a device that does not
        // support the session's preset (InputsMustSuitThePreset).
        session.setSessionPreset(SessionPreset::vga640x480);
        session.addInput(CaptureDeviceInput::make(device));
        // Full range keeps delivered luma bytes equal to the source grey. The default video range
        // maps 255 to 235 (PixelFormatOfTheOutputIsHonoured).
        output->setPixelFormatType(PixelFormatType::yuv420BiPlanarFullRange);
        output->setSampleBufferDelegate(recorder, std::move(queue));
        session.addOutput(output);
    }
};

// Three queues take part: a background queue runs startRunning, the session's observation queue
// delivers the report, and the main run loop never does.
TEST_F(CaptureSessionTest, RunningChangesAreReportedOnTheObservationQueue) {
    wire(FrameSource::scripted());
    std::vector<bool> reports;
    auto observation = session.addObserver("running", [&](const KeyValueChange& change) {
        EXPECT_EQ(change.keyPath, "running");
        reports.push_back(change.newValue.value());
    });
    auto& background = DispatchQueue::global(QualityOfService::userInitiated);
    // This only enqueues the block; nothing runs until the background queue is drained, which is
    // why isRunning is still false just after.
    background.async([&] { session.startRunning(); });
    EXPECT_FALSE(session.isRunning()) << "start runs on the background queue";
    background.drain();
    EXPECT_TRUE(session.isRunning()) << "startRunning returns once the session runs";
    EXPECT_TRUE(reports.empty()) << "the report comes from the session's own queue";
    foundation::RunLoop::main().runDueTasks();
    EXPECT_TRUE(reports.empty()) << "not from the main queue";
    // Draining only the observation queue is enough to deliver the single true report.
    CaptureSession::observationQueue().drain();
    EXPECT_EQ(reports, (std::vector<bool>{true}));

    // Reports come only when the value changes: the repeated start and the second stop add
    // nothing, leaving {true, false}.
    background.async([&] { session.startRunning(); });  // already running: nothing to report
    background.async([&] { session.stopRunning(); });
    background.async([&] { session.stopRunning(); });   // already stopped
    // env.drain runs every pending queue, both the background blocks and the reports they cause.
    env.drain();
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(CaptureSessionTest, AnObservationThatIsGoneIsNeverCalled) {
    wire(FrameSource::scripted());
    int calls = 0;
    auto observation = session.addObserver("running", [&](const KeyValueChange&) { ++calls; });
    session.startRunning();
    // startRunning has already queued the report; invalidating before the drain means the queued
    // report is dropped rather than run.
    observation.invalidate();  // after the report was queued, before it runs
    env.drain();
    EXPECT_EQ(calls, 0);
    {
        // The observation is destroyed at the end of this block, before the report queued by
        // stopRunning is drained, so it behaves like invalidate.
        auto scoped = session.addObserver("running", [&](const KeyValueChange&) { ++calls; });
        session.stopRunning();
    }
    env.drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(CaptureSessionTest, ASessionThatNeverReportsStillRuns) {
    wire(FrameSource::scripted());
    // With reporting off, the running state still changes, but no observer is called.
    session.setReportsRunningChanges(false);
    int calls = 0;
    auto observation = session.addObserver("running", [&](const KeyValueChange&) { ++calls; });
    session.startRunning();
    env.drain();
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(calls, 0);
}

TEST_F(CaptureSessionTest, FramesArriveAtTheSourcesRateInVirtualTime) {
    const double rates[] = {30, 25, 24, 60, 5, 7.5};
    // Each rate gets a fresh session, output and recorder, while the fixture's device is reused
    // with a new still source.
    for (double rate : rates) {
        CaptureSession local;
        auto out = CaptureVideoDataOutput::make();
        auto rec = std::make_shared<Recorder>();
        device->setFrameSource(FrameSource::still(uniform(90), FrameValues{}, rate));
        local.addInput(CaptureDeviceInput::make(device));
        out->setSampleBufferDelegate(rec, DispatchQueue::main().shared_from_this());
        local.addOutput(out);
        const double start = env.now();
        local.startRunning();
        env.advanceBy(2.0);
        // Over 2 s at rate r the frames land at k/r for k = 1..2r. For example, 7.5 gives 15
        // frames, the first at 0.1333 s and the last at exactly 2.0 s.
        EXPECT_EQ(rec->samples.size(), static_cast<std::size_t>(2 * rate)) << rate << " frames per second";
        ASSERT_FALSE(rec->times.empty());
        EXPECT_NEAR(rec->times.front() - start, 1.0 / rate, 1e-9) << "one period after the start";
        EXPECT_NEAR(rec->times.back() - start, 2.0, 1e-9);
        // frameCount counts the same deliveries, since the delegate's queue is the main queue that
        // advanceBy runs.
        EXPECT_EQ(local.frameCount(), rec->samples.size());
        local.stopRunning();
    }
}

// A frame the loop gets to late (its leeway, a busy moment) carries its own time, as a camera's
// frame carries the time it was taken, and the next one is still due at its own time.
TEST_F(CaptureSessionTest, AFrameRunLateCarriesTheTimeItWasDue) {
    // No rate is given, so the still source's default of 30 per second applies
    // (StillSourceMakesAnyImageAGreyFrame).
    wire(FrameSource::still(uniform(90), FrameValues{}));
    auto clock = std::make_shared<foundation::ManualClock>();
    // The manual clock replaces environment time for the main run loop, so the test can put "now"
    // between two due times.
    foundation::RunLoop::main().setClock(clock);
    session.startRunning();
    // 45 ms is past the first due time (33.3 ms) and before the second (66.7 ms), so exactly one
    // frame runs, late.
    clock->set(std::chrono::milliseconds(45));  // the first frame was due at 33.3 ms
    foundation::RunLoop::main().runDueTasks();
    ASSERT_EQ(recorder->samples.size(), 1u);
    // The timestamp is the due time, 1/30 s written as 33,333,333 over 10^9, not the 45 ms when
    // the frame actually ran.
    EXPECT_EQ(recorder->samples[0]->presentationTimeStamp(), Time(33'333'333, 1'000'000'000));
    // 67 ms only passes the second frame's due time if it was scheduled from 33.3 ms. Scheduled
    // from the late run at 45 ms, it would be due at 78.3 ms and the count would stay at 1.
    clock->set(std::chrono::milliseconds(67));
    foundation::RunLoop::main().runDueTasks();
    EXPECT_EQ(recorder->samples.size(), 2u) << "the second frame, due at 66.7 ms";
}

TEST_F(CaptureSessionTest, StoppingEndsTheFramesAndRestartingBeginsANewClock) {
    wire(FrameSource::still(uniform(90), FrameValues{}, 30));
    session.startRunning();
    env.advanceBy(0.5);
    // 0.5 s at 30 per second gives frames at 1/30 .. 15/30 s, which is 15.
    EXPECT_EQ(recorder->samples.size(), 15u);
    session.stopRunning();
    env.advanceBy(1.0);
    // No frames arrive in the full second after stopRunning.
    EXPECT_EQ(recorder->samples.size(), 15u);
    // The extra 0.01 s puts the restart off the old 1/30 s grid, so the check at the end shows the
    // new clock starts at the restart.
    env.advanceBy(0.01);
    const double restart = env.now();
    session.startRunning();
    env.advanceBy(1.0);
    // One second after the restart adds 30 frames, giving 45, and the first of them (times[15])
    // comes one period after the restart.
    EXPECT_EQ(recorder->samples.size(), 45u);
    EXPECT_NEAR(recorder->times[15] - restart, 1.0 / 30, 1e-9);
}

TEST_F(CaptureSessionTest, TheDeviceReportsTheValuesOfTheFrameBeingDelivered) {
    auto source = FrameSource::scripted();
    wire(source);
    const FrameValues values[] = {
        FrameValues::make(2.2f, 0.001, 23, 0.0f, {1.2f, 1.0f, 2.7f}),
        FrameValues::make(1.8f, 1.0 / 30, 400, -0.5f, {2.0f, 1.0f, 1.6f}),
        FrameValues::make(2.2f, 0.0, 0, NAN, {NAN, 1.0f, 1.0f}),  // passed through as given
    };
    // Frame i is filled with grey 10·(i+1), so the delegate recovers i as byte/10 − 1; for
    // example, 30 gives index 2.
    for (int i = 0; i < 3; ++i) source->push(uniform(10 * (i + 1)), values[i]);
    std::vector<FrameValues> seen;
    // This runs during delivery, so the device getters must already show the values of this frame,
    // not of the next one.
    recorder->onFrame = [&](const std::shared_ptr<SampleBuffer>& sample) {
        const int index = firstLumaByte(*sample) / 10 - 1;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        EXPECT_EQ(device->lensAperture(), values[index].lensAperture);
        EXPECT_EQ(device->ISO(), values[index].ISO);
        EXPECT_EQ(device->exposureDuration(), values[index].exposureDuration);
        seen.push_back(device->currentValues());
    };
    session.startRunning();
    // 4/30 s gives four deliveries from a three-frame script, so the fourth repeats the last frame
    // (grey 30, values[2]) and the source counts four deliveries.
    env.advanceBy(4.0 / 30);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], values[0]);
    EXPECT_EQ(seen[1], values[1]);
    // seen[2] is checked field by field because its NaN fields would make a whole-struct equality
    // fail.
    EXPECT_EQ(seen[2].exposureDuration.seconds(), 0.0);
    EXPECT_TRUE(std::isnan(seen[2].exposureTargetOffset));
    // The NaN red gain is also what grayWorldDeviceWhiteBalanceGains reports for the last frame.
    EXPECT_TRUE(std::isnan(device->grayWorldDeviceWhiteBalanceGains().redGain));
    EXPECT_EQ(firstLumaByte(*recorder->samples[3]), 30) << "the last frame repeats";
    EXPECT_EQ(source->deliveredCount(), 4u);
}

TEST_F(CaptureSessionTest, ScriptedFramesCanLackAnImageOrCarryTheirOwnAttachments) {
    auto source = FrameSource::scripted();
    // Without repeating, the source yields nothing once its two pushed frames are used, so a full
    // second gives only 2 samples.
    source->setRepeatsLastFrame(false);
    wire(source);
    // A frame with no luma gives a sample whose imageBuffer is null. Its empty attachments object
    // has no EXIF dictionary.
    Frame bare;
    bare.attachments = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    source->push(bare);
    Frame padded;
    padded.luma = std::make_shared<const cv::Mat>(uniform(77));
    // A 1024-byte stride for a 640-wide row is kept in the delivered buffer's plane 0.
    padded.lumaBytesPerRow = 1024;
    // Wraps the focal length under the EXIF dictionary key, which is how sample 1 exposes it.
    padded.attachments = FrameSource::sharedAttachmentsWithExif({{exifFocalLengthKey, 3.1}});
    source->push(padded);
    session.startRunning();
    env.advanceBy(1.0);
    ASSERT_EQ(recorder->samples.size(), 2u) << "nothing once the script is spent";
    EXPECT_EQ(recorder->samples[0]->imageBuffer(), nullptr);
    EXPECT_FALSE(recorder->samples[0]->attachments(AttachmentMode::shouldPropagate).contains(exifDictionaryKey));
    EXPECT_EQ(recorder->samples[1]->imageBuffer()->bytesPerRowOfPlane(0), 1024u);
    EXPECT_EQ(recorder->samples[1]->attachments(AttachmentMode::shouldPropagate)[exifDictionaryKey][exifFocalLengthKey],
              3.1);
}

TEST_F(CaptureSessionTest, PixelFormatOfTheOutputIsHonoured) {
    wire(FrameSource::still(uniform(255), FrameValues{}));
    // A second output on the same session, left at its default format, gets the same frames as the
    // fixture's full-range output.
    auto videoRange = CaptureVideoDataOutput::make();
    auto other = std::make_shared<Recorder>();
    EXPECT_EQ(videoRange->pixelFormatType(), PixelFormatType::yuv420BiPlanarVideoRange) << "the camera's own";
    videoRange->setSampleBufferDelegate(other, DispatchQueue::main().shared_from_this());
    session.addOutput(videoRange);
    // The format bgra32 is rejected with invalid_argument, and the output keeps video range.
    EXPECT_THROW(videoRange->setPixelFormatType(PixelFormatType::bgra32), std::invalid_argument);
    session.startRunning();
    env.advanceBy(1.0 / 30);
    ASSERT_EQ(recorder->samples.size(), 1u);
    ASSERT_EQ(other->samples.size(), 1u);
    EXPECT_EQ(firstLumaByte(*recorder->samples[0]), 255);
    // The same 255 frame reads 255 in full range and 235 in video range.
    EXPECT_EQ(firstLumaByte(*other->samples[0]), 235);
    EXPECT_EQ(recorder->samples[0]->imageBuffer()->pixelFormatType(), PixelFormatType::yuv420BiPlanarFullRange);
}

TEST_F(CaptureSessionTest, LateFramesForABusyQueueAreDiscardedUnlessKept) {
    auto frames = DispatchQueue::make("test.frames");
    // Frames go to a private queue, which runs only when the test drains it.
    wire(FrameSource::still(uniform(90), FrameValues{}), frames);
    session.startRunning();
    // Frames fall due at 1/30, 2/30 and 3/30 s, and all three wait on the undrained queue.
    env.advanceBy(0.1);  // three frames due; the queue has not run yet
    EXPECT_TRUE(recorder->samples.empty()) << "delivered on the output's queue only";
    frames->drain();
    EXPECT_EQ(recorder->samples.size(), 1u);
    // With late frames discarded, one of the three is delivered and the other two go to
    // captureOutputDidDrop and the output's drop count.
    EXPECT_EQ(recorder->dropped, 2);
    EXPECT_EQ(output->droppedCount(), 2u);

    // With discarding off, the next three due frames are all delivered: 1 + 3 = 4 samples, and the
    // drop count stays at 2.
    output->setAlwaysDiscardsLateVideoFrames(false);
    env.advanceBy(0.1);
    frames->drain();
    EXPECT_EQ(recorder->samples.size(), 4u);
    EXPECT_EQ(recorder->dropped, 2);
    session.stopRunning();
}

TEST_F(CaptureSessionTest, AnOutputHoldsItsQueueWhileItDeliversThere) {
    auto frames = DispatchQueue::make("test.frames");
    std::weak_ptr<DispatchQueue> weak = frames;
    // After the move, the output is the only strong owner of the queue.
    wire(FrameSource::still(uniform(90), FrameValues{}), std::move(frames));
    session.startRunning();
    env.advanceBy(1.0 / 30);
    auto queue = weak.lock();
    ASSERT_TRUE(queue) << "the output keeps the queue its frames go to";
    queue->drain();
    EXPECT_EQ(recorder->samples.size(), 1u);
    // Pointing the delegate at the main queue releases the old one. Once the test's own lock is
    // reset, the weak pointer expires.
    output->setSampleBufferDelegate(recorder, DispatchQueue::main().shared_from_this());
    queue.reset();
    EXPECT_TRUE(weak.expired()) << "and lets go of it for another";
    session.stopRunning();
}

TEST_F(CaptureSessionTest, AGoneDelegateGetsNoFrames) {
    auto frames = DispatchQueue::make("test.frames");
    wire(FrameSource::still(uniform(90), FrameValues{}), frames);
    session.startRunning();
    env.advanceBy(1.0 / 30);  // one frame queued for the delegate
    std::weak_ptr<Recorder> weak = recorder;
    // The fixture's pointer was the only strong owner, so the Recorder is destroyed here while a
    // frame for it is still queued.
    recorder.reset();
    EXPECT_TRUE(weak.expired()) << "the output holds its delegate weakly";
    frames->drain();
    env.advanceBy(1.0);
    // Neither the queued frame nor a further second of frames counts as delivered once the
    // delegate is gone.
    EXPECT_EQ(output->deliveredCount(), 0u);
}

TEST_F(CaptureSessionTest, ARunningCameraRecyclesItsPixelBuffers) {
    wire(FrameSource::still(uniform(90), FrameValues{}));
    // Clearing the vector keeps no sample, so every buffer goes back to the output as soon as
    // delivery ends.
    recorder->onFrame = [&](const std::shared_ptr<SampleBuffer>&) { recorder->samples.clear(); };  // keep none
    session.startRunning();
    // The first second warms up; counts are taken only after it.
    env.advanceBy(1.0);
    const auto allocated = PixelBuffer::allocatedCount();
    const auto writes = PixelBuffer::lumaWriteCount();
    env.advanceBy(2.0);
    // 3 s at 30 per second is 90 deliveries. The counters taken after the first second show no new
    // allocation and no new luma copy for the unchanged still frame.
    EXPECT_EQ(output->deliveredCount(), 90u);
    EXPECT_EQ(PixelBuffer::allocatedCount(), allocated) << "no buffer allocated per frame once running";
    EXPECT_EQ(PixelBuffer::lumaWriteCount(), writes) << "a still scene is copied into its buffer once";
}

TEST_F(CaptureSessionTest, FramesStillHeldKeepTheirPixels) {
    // Kept by the delegate on the main queue, and waiting on a busy queue.
    for (bool mainQueue : {true, false}) {
        CaptureSession local;
        auto frames = DispatchQueue::make("test.frames");
        auto out = CaptureVideoDataOutput::make();
        auto rec = std::make_shared<Recorder>();
        auto source = FrameSource::scripted();
        device->setFrameSource(source);
        local.addInput(CaptureDeviceInput::make(device));
        out->setPixelFormatType(PixelFormatType::yuv420BiPlanarFullRange);
        // Discarding is off so all eight frames reach the delegate even when they pile up on the
        // busy queue.
        out->setAlwaysDiscardsLateVideoFrames(false);
        out->setSampleBufferDelegate(rec, mainQueue ? DispatchQueue::main().shared_from_this() : frames);
        local.addOutput(out);
        // Grey levels 1..8 tag each frame, so the check below can see whether a held buffer was
        // overwritten by a later frame.
        for (int grey = 1; grey <= 8; ++grey) source->push(uniform(grey), FrameValues{});
        local.startRunning();
        env.advanceBy(8.0 / 30);
        frames->drain();
        ASSERT_EQ(rec->samples.size(), 8u) << (mainQueue ? "main queue" : "busy queue");
        // Every held sample still shows its own grey, so no buffer still in use was reused for a
        // later frame.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(firstLumaByte(*rec->samples[i]), i + 1) << "frame " << i;
        local.stopRunning();
    }
}

TEST_F(CaptureSessionTest, InputsMustSuitThePreset) {
    session.setSessionPreset(SessionPreset::hd1920x1080);
    device->setSupportedSessionPresets({SessionPreset::high, SessionPreset::vga640x480});
    auto input = CaptureDeviceInput::make(device);
    // The device does not list hd1920x1080, so the input is refused, and addInput throws the same
    // refusal.
    EXPECT_FALSE(session.canAddInput(input));
    EXPECT_THROW(session.addInput(input), std::invalid_argument);
    session.setSessionPreset(SessionPreset::vga640x480);
    session.addInput(input);
    EXPECT_EQ(session.inputs().size(), 1u);
    // The same input cannot be added twice. Once it is in, the session cannot switch to a preset
    // the device lacks, and a null input is refused.
    EXPECT_FALSE(session.canAddInput(input)) << "once only";
    EXPECT_FALSE(session.canSetSessionPreset(SessionPreset::hd1920x1080));
    EXPECT_FALSE(session.canAddInput(nullptr));
}

TEST_F(CaptureSessionTest, ASessionWithoutInputsRunsWithoutFrames) {
    session.addOutput(output);
    output->setSampleBufferDelegate(recorder, DispatchQueue::main().shared_from_this());
    // With no inputs, the session still reports running, but no frame reaches the delegate.
    session.startRunning();
    env.advanceBy(1.0);
    EXPECT_TRUE(session.isRunning());
    EXPECT_TRUE(recorder->samples.empty());
}

TEST_F(CaptureSessionTest, DestroyingARunningSessionStopsItsFrames) {
    auto local = std::make_unique<CaptureSession>();
    device->setFrameSource(FrameSource::still(uniform(90), FrameValues{}));
    local->addInput(CaptureDeviceInput::make(device));
    output->setSampleBufferDelegate(recorder, DispatchQueue::main().shared_from_this());
    local->addOutput(output);
    local->startRunning();
    env.advanceBy(0.1);
    // The count of frames delivered up to 0.1 s.
    const auto before = recorder->samples.size();
    // Destroying the running session, without stopRunning, must end its frames; the count stays
    // where it was.
    local.reset();
    env.advanceBy(1.0);
    EXPECT_EQ(recorder->samples.size(), before);
}

}  // namespace
