#pragma once
// A camera. On Linux a device takes its frames, and the exposure values it reports, from a
// FrameSource: while a session delivers a frame, lensAperture(), exposureDuration(), ISO(),
// exposureTargetOffset() and grayWorldDeviceWhiteBalanceGains() read that frame's values
// (before the first frame, the source's initial values).
//
// Class-level state (authorisation, the front camera, Center Stage) is the platform's and is
// reset with the shared instances between tests. Without any set-up there is one front
// wide-angle camera showing a uniform grey still, and video access is authorised.
//
// Configuration setters (active format, durations, white balance, HDR) need
// lockForConfiguration(), as on the phone; calling one without the lock is a programming error
// and throws std::logic_error. Everything here is safe to call from any thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/av/CaptureDeviceFormat.h"
#include "platform/av/CaptureTypes.h"
#include "platform/av/Frame.h"
#include "platform/av/FrameValues.h"
#include "platform/av/Time.h"
#include "platform/av/WhiteBalanceGains.h"
#include "platform/av/WhiteBalanceTemperatureAndTintValues.h"
#include "platform/foundation/Clock.h"

namespace foundation {
class DispatchQueue;
}

namespace av {

class FrameSource;

class CaptureDevice {
public:
    // ---- The platform's class members ----

    static AuthorizationStatus authorizationStatus(MediaType mediaType);
    // Asks for access. The answer arrives on permissionQueue(), never on the caller's stack:
    // not determined → the prompt's answer (setPermissionPromptAnswer), which the status then
    // keeps; authorised → true; denied or restricted → false at once, without a prompt.
    static void requestAccess(MediaType mediaType, std::function<void(bool granted)> completionHandler);

    // The built-in camera of that type at that position, or nullptr. The stand-in has at most a
    // front wide-angle camera (setFrontCamera).
    static std::shared_ptr<CaptureDevice> defaultDevice(CaptureDeviceType deviceType, MediaType mediaType,
                                                        CaptureDevicePosition position);

    // Camera-wide Center Stage; enabling or disabling it needs the app or cooperative control
    // mode (std::logic_error under the user mode, as the phone refuses it).
    static CenterStageControlMode centerStageControlMode();
    static void setCenterStageControlMode(CenterStageControlMode mode);
    static bool isCenterStageEnabled();
    static void setCenterStageEnabled(bool enabled);

    // ---- Hooks for tests and the host program ----

    static void setAuthorizationStatus(MediaType mediaType, AuthorizationStatus status);
    // What the permission prompt answers when the user was never asked (initially: grants).
    static void setPermissionPromptAnswer(bool grants);
    // How many times the prompt was shown.
    static int permissionPromptCount();
    // The queue on which permission answers arrive: a queue of its own, drained by the tests.
    static foundation::DispatchQueue& permissionQueue();

    // A built-in front wide-angle video camera fed by `source` (nullptr: it delivers nothing).
    static std::shared_ptr<CaptureDevice> make(std::shared_ptr<FrameSource> source);
    // The front camera defaultDevice finds; nullptr for a machine without one.
    static std::shared_ptr<CaptureDevice> frontCamera();
    static void setFrontCamera(std::shared_ptr<CaptureDevice> device);

    // The formats our stand-in camera offers, the first (640 × 480) active by default.
    static std::vector<std::shared_ptr<const CaptureDeviceFormat>> standardFormats();

    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;
    ~CaptureDevice();

    // ---- The device ----

    CaptureDeviceType deviceType() const { return CaptureDeviceType::builtInWideAngleCamera; }
    CaptureDevicePosition position() const { return CaptureDevicePosition::front; }
    bool hasMediaType(MediaType mediaType) const { return mediaType == MediaType::video; }
    std::string uniqueID() const { return uniqueID_; }
    std::string localizedName() const { return "Front Camera"; }
    std::string manufacturer() const;

    bool supportsSessionPreset(SessionPreset preset) const;

    // False (with a reason in `error`) when the device refuses, see setLockForConfigurationFails.
    bool lockForConfiguration(std::string* error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;

    std::vector<std::shared_ptr<const CaptureDeviceFormat>> formats() const;
    std::shared_ptr<const CaptureDeviceFormat> activeFormat() const;
    // Needs the lock; the format must be one of formats() (std::invalid_argument otherwise).
    // Resets the durations below to the new format's defaults.
    void setActiveFormat(std::shared_ptr<const CaptureDeviceFormat> format);

    // Durations the app limits the camera to (needs the lock). Recorded as given: the stand-in
    // delivers at its frame source's rate whatever they say.
    Time activeMaxExposureDuration() const;
    void setActiveMaxExposureDuration(Time duration);
    Time activeVideoMinFrameDuration() const;
    void setActiveVideoMinFrameDuration(Time duration);
    Time activeVideoMaxFrameDuration() const;
    void setActiveVideoMaxFrameDuration(Time duration);

    // The values of the frame being delivered.
    float lensAperture() const;
    Time exposureDuration() const;
    float ISO() const;
    float exposureTargetOffset() const;  // EV

    WhiteBalanceMode whiteBalanceMode() const;
    bool isWhiteBalanceModeSupported(WhiteBalanceMode mode) const { (void)mode; return true; }
    // Needs the lock.
    void setWhiteBalanceMode(WhiteBalanceMode mode);
    // Locks the white balance at these gains (needs the lock; every gain must lie within
    // [1, maxWhiteBalanceGain], else std::out_of_range). The completion, if any, runs later on
    // the main queue with the run-loop time at which the gains were set.
    void setWhiteBalanceModeLocked(WhiteBalanceGains gains, std::function<void(Time syncTime)> completion = {});
    // The gains applied: the locked ones, or in automatic modes the grey-world gains kept
    // within [1, maxWhiteBalanceGain].
    WhiteBalanceGains deviceWhiteBalanceGains() const;
    // The gains that would make the current frame grey on average, as the frame gives them.
    WhiteBalanceGains grayWorldDeviceWhiteBalanceGains() const;
    float maxWhiteBalanceGain() const;
    // Colour temperature and tint of these gains (WhiteBalanceModel), or the override below.
    WhiteBalanceTemperatureAndTintValues temperatureAndTintValues(WhiteBalanceGains gains) const;

    bool automaticallyAdjustsVideoHDREnabled() const;
    void setAutomaticallyAdjustsVideoHDREnabled(bool adjusts);  // needs the lock
    bool isVideoHDREnabled() const;
    // Needs the lock and automaticallyAdjustsVideoHDREnabled off (std::logic_error otherwise).
    void setVideoHDREnabled(bool enabled);

    // ---- Hooks for tests and the host program ----

    std::shared_ptr<FrameSource> frameSource() const;
    // A new source starts a new scene: its initial values apply until its first frame.
    void setFrameSource(std::shared_ptr<FrameSource> source);
    // The values reported now.
    FrameValues currentValues() const;

    void setManufacturer(std::string manufacturer);
    void setSupportedSessionPresets(std::set<SessionPreset> presets);
    void setLockForConfigurationFails(bool fails);
    // Makes CaptureDeviceInput::make fail for this device.
    void setInputCreationFails(bool fails);
    bool inputCreationFails() const;
    // Replaces the formats; the first becomes active. Empty is allowed (no active format).
    void setFormats(std::vector<std::shared_ptr<const CaptureDeviceFormat>> formats);
    void setMaxWhiteBalanceGain(float gain);
    // An exact temperature for temperatureAndTintValues, whatever the gains (tint 0).
    void setTemperatureOverride(std::optional<float> kelvin);

private:
    friend class CaptureSession;
    explicit CaptureDevice(std::shared_ptr<FrameSource> source);

    void requireLock(const char* what) const;
    void resetDurationsLocked();
    // Used by a running session, on the main thread.
    void beginScene(foundation::Nanoseconds now);
    std::optional<Frame> nextFrame(foundation::Nanoseconds now);

    mutable std::mutex mutex_;
    std::string uniqueID_;
    std::shared_ptr<FrameSource> source_;
    std::optional<foundation::Nanoseconds> sceneStart_;
    FrameValues values_;
    std::string manufacturer_ = "Apple Inc.";
    std::set<SessionPreset> presets_;
    bool lockFails_ = false;
    bool inputFails_ = false;
    bool locked_ = false;
    std::vector<std::shared_ptr<const CaptureDeviceFormat>> formats_;
    std::shared_ptr<const CaptureDeviceFormat> activeFormat_;
    Time activeMaxExposureDuration_;
    Time activeVideoMinFrameDuration_;
    Time activeVideoMaxFrameDuration_;
    WhiteBalanceMode whiteBalanceMode_ = WhiteBalanceMode::continuousAutoWhiteBalance;
    WhiteBalanceGains lockedGains_;
    float maxWhiteBalanceGain_ = 4.0f;
    std::optional<float> temperatureOverride_;
    // The last gains converted and their values.
    mutable std::optional<std::pair<WhiteBalanceGains, WhiteBalanceTemperatureAndTintValues>> lastTemperature_;
    bool adjustsHDR_ = true;
    bool hdrEnabled_ = false;
};

}  // namespace av
