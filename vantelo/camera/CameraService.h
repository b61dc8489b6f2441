#pragma once
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/av/CaptureSession.h"
#include "platform/av/CaptureTypes.h"
#include "platform/av/CaptureVideoDataOutputSampleBufferDelegate.h"
#include "platform/ui/ImagePool.h"
#include "vantelo/measure/CoreAnalyticsService.h"
#include "vantelo/measure/CoreCameraService.h"

namespace av {
class CaptureDevice;
class CaptureDeviceFormat;
class CaptureDeviceInput;
struct KeyValueChange;
class SampleBuffer;
}  // namespace av

namespace ui {
class Image;
}

namespace vantelo {

// The front camera: asks for the permission, sets up a capture session fixed for light
// measurement, starts and stops it on a background queue, and hands every frame, as a grey image
// with the camera's exposure values, to the engine. It also describes the camera for the
// developer texts and uploads that description once per run.
//
// Threads: everything runs on the main thread except start and stop, which run on the global
// user-initiated queue, and the session's "running" reports, which arrive on the session's
// observation queue. The flags those touch are atomic; the main thread reads them.
class CameraService : public CoreCameraService,
                      public av::CaptureVideoDataOutputSampleBufferDelegate,
                      public std::enable_shared_from_this<CameraService> {
public:
    static CameraService& shared();

    // A service observing its own new session.
    static std::shared_ptr<CameraService> make();
    ~CameraService() override;
    CameraService(const CameraService&) = delete;
    CameraService& operator=(const CameraService&) = delete;

    // First set-up, or a restart when set up before. Posts "CameraAccessStateKnown" once the
    // permission is known and then calls the completion, both on the main queue.
    void prepare(std::function<void()> completion = {});
    // Starts the session unless it runs or is changing state; `force` also starts it while the
    // set-up is in progress (the set-up's own start). Returns at once.
    void start(bool force) override;
    // Stops the session unless it is not running or is changing state. Returns at once.
    void stop() override;
    // "start" or "stop": false, with a log line, without an input or while starting or stopping.
    bool canChangeRunningState(const std::string& action);
    // The set-up, run by prepare once the permission is there.
    void initSession();
    // Whether the model gets exposures of at most 0.2 s and 5 to 30 frames per second: every
    // iPhone up to the 6s and every iPad below the "iPad8" identifiers.
    bool isOlderDevice() const;
    static bool isOlderDevice(const std::string& machineIdentifier);

    // The engine's view of the flags and the device below.
    std::optional<bool> cameraAccess() const override { return hasCameraAccess.load(); }
    bool running() const override { return isRunning.load(); }
    std::shared_ptr<av::CaptureDevice> captureDevice() const override { return device; }

    // The session's frames, on the main queue.
    void captureOutput(av::CaptureVideoDataOutput& output, const std::shared_ptr<av::SampleBuffer>& sampleBuffer) override;
    void processSampleBuffer(const av::SampleBuffer& sampleBuffer);
    // The session's report of "running".
    void runningChanged(const av::KeyValueChange& change);

    // ---- Diagnostics and device data ----

    // "I: " ISO " E: " exposure seconds " O: " exposure target offset, three significant digits
    // each; empty without a camera.
    std::string exposureDebugText() const;
    // The frame rate the camera runs at now; none without a camera or for a zero frame duration.
    std::optional<int> activeFps() const;
    // The camera and the device as uploaded and logged with measurement series; none without a
    // camera.
    std::optional<nlohmann::ordered_json> deviceData() const;
    // "w * h" of the largest still image any format takes; empty when none has a positive size.
    std::string maxResolutionText() const;
    // (smallest minimum, largest maximum) frame rate over every format; (99, 0) when there are
    // no ranges.
    std::pair<double, double> cameraFpsRange() const;
    // Stores the frame's EXIF dictionary and focal length, when it has one.
    void readExif(const av::SampleBuffer& sampleBuffer);
    // Uploads the device data, in release builds, at most once per run.
    void uploadDeviceData();

    // Fields in their fixed order.
    std::shared_ptr<CoreAnalyticsService> analyticsService;  // where problems are reported
    const std::shared_ptr<av::CaptureSession> session;
    std::shared_ptr<av::CaptureDevice> device;  // the front camera, once found
    std::shared_ptr<const nlohmann::json> exif;  // EXIF dictionary of the first frame that had one
    std::atomic<std::optional<bool>> hasCameraAccess;  // none until known
    double focalLength = std::numeric_limits<double>::quiet_NaN();  // mm, from the EXIF data
    std::string brightnessChannel = "AE";  // the brightness source recorded with measurement series
    // Frames become 8-bit device-grey images without alpha, from a 640 × 480 session.
    static constexpr const char* colorSpace = "DeviceGray";
    static constexpr int BITMAP_INFO = 0;
    static constexpr av::SessionPreset SESSION_PRESET = av::SessionPreset::vga640x480;
    std::atomic<bool> isInitializing{false};  // set-up in progress (until the first running report)
    std::atomic<bool> isStarting{false};      // a start was issued, not yet reported
    std::atomic<bool> isStopping{false};      // a stop was issued, not yet reported
    std::atomic<bool> isRunning{false};       // as last reported by the session

private:
    CameraService();
    void report(CoreErrorCode code, bool isError) const;

    // The grey images of the frames, written again once the engine and the screens let go of
    // them: a frame allocates nothing.
    ui::ImagePool framePool;

    // The steps of initSession, in order; each reports its own failure and returns false (or
    // none), which ends the set-up.
    bool beginInitializing();  // false when a set-up is already in progress
    std::shared_ptr<av::CaptureDeviceInput> findFrontCamera();
    // The session's 640 × 480 preset, then the camera's input.
    bool addInputAtPreset(const std::shared_ptr<av::CaptureDeviceInput>& input);
    // Locked white balance, no automatic HDR or centre stage, the exposure and frame-rate limits.
    bool lockMeasurementSettings();
    void limitExposureAndFrameRate(const av::CaptureDeviceFormat& format);
    // Frames on the main queue, in the camera's bi-planar full-range format.
    void addVideoOutput();

    foundation::Observation runningObservation_;
    bool hasUploadedDeviceData_ = false;  // main thread only
};

}  // namespace vantelo
