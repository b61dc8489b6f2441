/*
 * Simulates the front camera without hardware. Camera-wide state lives in one ClassState behind
 * its own mutex: authorization per media type, the permission prompt's answer and count, the
 * shared front camera, and Center Stage. Each CaptureDevice guards its settings with mutex_, and
 * most setters throw unless lockForConfiguration succeeded first. Frames come from a FrameSource,
 * which is asked for the time elapsed since the scene began. Each delivered frame's values replace
 * values_, from which the exposure and white-balance getters answer. Permission answers arrive on
 * a dedicated queue and white-balance completions on the main queue.
 */
#include "platform/av/CaptureDevice.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <opencv2/core.hpp>

#include "platform/av/FrameSource.h"
#include "platform/av/WhiteBalanceModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"

namespace av {
namespace {

// The platform's camera-wide state; dropped with the shared instances between tests.
struct ClassState {
    std::mutex mutex;
    std::map<MediaType, AuthorizationStatus> status{{MediaType::video, AuthorizationStatus::authorized},
                                                    {MediaType::audio, AuthorizationStatus::authorized}};
    bool promptAnswer = true;
    int promptCount = 0;
    // nullopt and nullptr mean different things here. nullopt lets frontCamera() build the default
    // device, while a null pointer stored by setFrontCamera is returned as is, so defaultDevice
    // then yields nothing.
    std::optional<std::shared_ptr<CaptureDevice>> frontCamera;  // nullopt: not made yet
    CenterStageControlMode centerStageControlMode = CenterStageControlMode::user;
    bool centerStageEnabled = false;
};

// Allocated once and never freed, so the holder stays valid for work still queued at exit. Callers
// take pointer() and hold that reference while they use the state.
foundation::SharedInstance<ClassState>& classState() {
    static auto* instance =
        new foundation::SharedInstance<ClassState>([] { return std::make_shared<ClassState>(); });
    return *instance;
}

// Numbers each device's uniqueID from 1 upward. It is atomic, so devices built on different
// threads still get distinct IDs.
std::atomic<int> deviceCounter{0};

constexpr std::uint8_t defaultGrey = 128;

// The default scene is one unchanging 640×480 single-channel frame of uniform grey 128, with
// default frame values.
std::shared_ptr<FrameSource> defaultSource() {
    return FrameSource::still(cv::Mat(480, 640, CV_8UC1, cv::Scalar(defaultGrey)), FrameValues{});
}

// Each format carries a single frame-rate range up to maxRate and the same ISO, exposure and
// field-of-view limits; only the sizes differ between them.
std::shared_ptr<const CaptureDeviceFormat> format(VideoDimensions size, double maxRate, VideoDimensions still) {
    CaptureDeviceFormat::Description d;
    d.dimensions = size;
    d.frameRateRanges = {FrameRateRange(2, maxRate)};
    d.minISO = 23;
    d.maxISO = 2208;
    d.minExposureDuration = Time(14'000, 1'000'000'000);  // 14 µs
    d.maxExposureDuration = Time(1, 2);
    d.videoFieldOfView = 69.7f;
    d.highResolutionStillImageDimensions = still;
    return std::make_shared<const CaptureDeviceFormat>(std::move(d));
}

// Compares float bit patterns rather than values. Since NaN == NaN is false, this lets a NaN gain
// still match the cached entry in temperatureAndTintValues.
bool sameBits(WhiteBalanceGains a, WhiteBalanceGains b) {
    return std::bit_cast<std::uint32_t>(a.redGain) == std::bit_cast<std::uint32_t>(b.redGain) &&
           std::bit_cast<std::uint32_t>(a.greenGain) == std::bit_cast<std::uint32_t>(b.greenGain) &&
           std::bit_cast<std::uint32_t>(a.blueGain) == std::bit_cast<std::uint32_t>(b.blueGain);
}

WhiteBalanceGains clampGains(WhiteBalanceGains g, float max) {
    // Each gain is clamped to [1, max], e.g. with max 4: 0.5→1, 5→4, 2→2. NaN stays NaN, because
    // fmin(NaN, max) alone would return max.
    auto clamp = [max](float v) { return std::isnan(v) ? v : std::fmax(1.0f, std::fmin(v, max)); };
    return {clamp(g.redGain), clamp(g.greenGain), clamp(g.blueGain)};
}

}  // namespace

// ---- Class members ----

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType mediaType) {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    return state->status[mediaType];
}

void CaptureDevice::requestAccess(MediaType mediaType, std::function<void(bool)> completionHandler) {
    auto state = classState().pointer();
    // The answer is decided now, under the lock. A notDetermined status takes the prompt's
    // configured answer and counts one prompt; any other status answers authorized or not without
    // prompting. Two requests made before the queue runs therefore both prompt.
    bool prompted = false;
    bool granted = false;
    {
        std::lock_guard lock(state->mutex);
        const AuthorizationStatus status = state->status[mediaType];
        if (status == AuthorizationStatus::notDetermined) {
            prompted = true;
            granted = state->promptAnswer;
            ++state->promptCount;
        } else {
            granted = status == AuthorizationStatus::authorized;
        }
    }
    // The queued task holds only a weak reference, so it does not keep a replaced ClassState
    // alive. If that state is gone the answer is not stored, but the handler still runs.
    std::weak_ptr<ClassState> weakState = state;
    permissionQueue().async([weakState, mediaType, prompted, granted, handler = std::move(completionHandler)] {
        if (prompted) {
            if (auto s = weakState.lock()) {
                std::lock_guard lock(s->mutex);
                // The status is written only if it is still notDetermined, so a status set by
                // setAuthorizationStatus between the request and this task is kept.
                if (s->status[mediaType] == AuthorizationStatus::notDetermined) {
                    s->status[mediaType] = granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
                }
            }
        }
        // The handler always runs on the permission queue, never on the caller's thread, even when
        // no prompt was needed.
        if (handler) handler(granted);
    });
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(CaptureDeviceType deviceType, MediaType mediaType,
                                                            CaptureDevicePosition position) {
    // Only the built-in wide-angle video camera exists, at the front. Any position other than
    // back, including an unspecified one, yields it.
    if (deviceType != CaptureDeviceType::builtInWideAngleCamera || mediaType != MediaType::video ||
        position == CaptureDevicePosition::back) {
        return nullptr;
    }
    return frontCamera();
}

CenterStageControlMode CaptureDevice::centerStageControlMode() {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    return state->centerStageControlMode;
}

void CaptureDevice::setCenterStageControlMode(CenterStageControlMode mode) {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    state->centerStageControlMode = mode;
}

bool CaptureDevice::isCenterStageEnabled() {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    return state->centerStageEnabled;
}

void CaptureDevice::setCenterStageEnabled(bool enabled) {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    // Switching while the mode is user throws logic_error and leaves the enabled flag unchanged.
    if (state->centerStageControlMode == CenterStageControlMode::user) {
        throw std::logic_error("Center Stage can be switched only under the app or cooperative control mode");
    }
    state->centerStageEnabled = enabled;
}

void CaptureDevice::setAuthorizationStatus(MediaType mediaType, AuthorizationStatus status) {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    state->status[mediaType] = status;
}

void CaptureDevice::setPermissionPromptAnswer(bool grants) {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    state->promptAnswer = grants;
}

int CaptureDevice::permissionPromptCount() {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    return state->promptCount;
}

foundation::DispatchQueue& CaptureDevice::permissionQueue() {
    // Never destroyed: answers may still be queued while the program exits.
    static auto* queue = new std::shared_ptr<foundation::DispatchQueue>(foundation::DispatchQueue::make("av.permission"));
    return **queue;
}

std::shared_ptr<CaptureDevice> CaptureDevice::make(std::shared_ptr<FrameSource> source) {
    // Each call builds a new device with its own uniqueID, formats and presets. Passing a null
    // source gives a device whose nextFrame returns nothing.
    return std::shared_ptr<CaptureDevice>(new CaptureDevice(std::move(source)));
}

std::shared_ptr<CaptureDevice> CaptureDevice::frontCamera() {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    // The front camera is built on first request under the state mutex, so concurrent first
    // callers all receive the same device.
    if (!state->frontCamera) state->frontCamera = make(defaultSource());
    return *state->frontCamera;
}

void CaptureDevice::setFrontCamera(std::shared_ptr<CaptureDevice> device) {
    auto state = classState().pointer();
    std::lock_guard lock(state->mutex);
    state->frontCamera = std::move(device);
}

std::vector<std::shared_ptr<const CaptureDeviceFormat>> CaptureDevice::standardFormats() {
    // Each call creates fresh format objects. setActiveFormat compares pointers, so a format taken
    // from another call or another device is rejected.
    return {
        format({640, 480}, 30, {640, 480}),
        format({1280, 720}, 60, {1280, 720}),
        format({1920, 1080}, 30, {1920, 1080}),
        format({1920, 1440}, 30, {4032, 3024}),
    };
}

// ---- The device ----

CaptureDevice::CaptureDevice(std::shared_ptr<FrameSource> source)
    : uniqueID_("vantelo.camera.front." + std::to_string(++deviceCounter)),
      source_(std::move(source)),
      presets_{SessionPreset::high,       SessionPreset::medium,     SessionPreset::low,        SessionPreset::photo,
               SessionPreset::vga640x480, SessionPreset::hd1280x720, SessionPreset::hd1920x1080},
      formats_(standardFormats()) {
    // A null source leaves values_ default-constructed. The first format (640×480) becomes active,
    // and the durations follow it.
    if (source_) values_ = source_->initialValues();
    activeFormat_ = formats_.front();
    resetDurationsLocked();
}

CaptureDevice::~CaptureDevice() = default;

void CaptureDevice::requireLock(const char* what) const {
    // Called with mutex_ already held. locked_ is the configuration lock from
    // lockForConfiguration, separate from the mutex.
    if (!locked_) throw std::logic_error(std::string(what) + " needs lockForConfiguration()");
}

void CaptureDevice::resetDurationsLocked() {
    // With no active format the previous durations stay. A format without frame-rate ranges falls
    // back to 1/30 s for both durations.
    if (!activeFormat_) return;
    activeMaxExposureDuration_ = activeFormat_->maxExposureDuration();
    const auto& ranges = activeFormat_->videoSupportedFrameRateRanges();
    activeVideoMinFrameDuration_ = ranges.empty() ? Time(1, 30) : ranges.front().minFrameDuration();
    activeVideoMaxFrameDuration_ = ranges.empty() ? Time(1, 30) : ranges.front().maxFrameDuration();
}

std::string CaptureDevice::manufacturer() const {
    std::lock_guard lock(mutex_);
    return manufacturer_;
}

bool CaptureDevice::supportsSessionPreset(SessionPreset preset) const {
    std::lock_guard lock(mutex_);
    return presets_.count(preset) != 0;
}

bool CaptureDevice::lockForConfiguration(std::string* error) {
    std::lock_guard lock(mutex_);
    // When set to fail, the lock state is unchanged and error, if given, receives a message.
    if (lockFails_) {
        if (error) *error = "the camera refused to be configured";
        return false;
    }
    locked_ = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() {
    std::lock_guard lock(mutex_);
    locked_ = false;
}

bool CaptureDevice::isLockedForConfiguration() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

std::vector<std::shared_ptr<const CaptureDeviceFormat>> CaptureDevice::formats() const {
    std::lock_guard lock(mutex_);
    return formats_;
}

std::shared_ptr<const CaptureDeviceFormat> CaptureDevice::activeFormat() const {
    std::lock_guard lock(mutex_);
    return activeFormat_;
}

void CaptureDevice::setActiveFormat(std::shared_ptr<const CaptureDeviceFormat> format) {
    std::lock_guard lock(mutex_);
    requireLock("setActiveFormat");
    bool known = false;
    // Membership is checked by pointer identity, not by equal contents. On success, any durations
    // set by hand are replaced by those of the new format.
    for (const auto& f : formats_) known = known || f == format;
    if (!format || !known) throw std::invalid_argument("the active format must be one of the device's formats");
    activeFormat_ = std::move(format);
    resetDurationsLocked();
}

Time CaptureDevice::activeMaxExposureDuration() const {
    std::lock_guard lock(mutex_);
    return activeMaxExposureDuration_;
}

void CaptureDevice::setActiveMaxExposureDuration(Time duration) {
    std::lock_guard lock(mutex_);
    requireLock("setActiveMaxExposureDuration");
    activeMaxExposureDuration_ = duration;
}

Time CaptureDevice::activeVideoMinFrameDuration() const {
    std::lock_guard lock(mutex_);
    return activeVideoMinFrameDuration_;
}

void CaptureDevice::setActiveVideoMinFrameDuration(Time duration) {
    std::lock_guard lock(mutex_);
    requireLock("setActiveVideoMinFrameDuration");
    activeVideoMinFrameDuration_ = duration;
}

Time CaptureDevice::activeVideoMaxFrameDuration() const {
    std::lock_guard lock(mutex_);
    return activeVideoMaxFrameDuration_;
}

void CaptureDevice::setActiveVideoMaxFrameDuration(Time duration) {
    std::lock_guard lock(mutex_);
    requireLock("setActiveVideoMaxFrameDuration");
    activeVideoMaxFrameDuration_ = duration;
}

float CaptureDevice::lensAperture() const {
    std::lock_guard lock(mutex_);
    return values_.lensAperture;
}

Time CaptureDevice::exposureDuration() const {
    std::lock_guard lock(mutex_);
    return values_.exposureDuration;
}

float CaptureDevice::ISO() const {
    std::lock_guard lock(mutex_);
    return values_.ISO;
}

float CaptureDevice::exposureTargetOffset() const {
    std::lock_guard lock(mutex_);
    return values_.exposureTargetOffset;
}

WhiteBalanceMode CaptureDevice::whiteBalanceMode() const {
    std::lock_guard lock(mutex_);
    return whiteBalanceMode_;
}

void CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode) {
    std::lock_guard lock(mutex_);
    requireLock("setWhiteBalanceMode");
    // Entering locked mode freezes the current gains, clamped as deviceWhiteBalanceGains would
    // report them. Setting locked again keeps the frozen gains; leaving locked mode keeps them
    // stored but unused.
    if (mode == WhiteBalanceMode::locked && whiteBalanceMode_ != WhiteBalanceMode::locked) {
        lockedGains_ = clampGains(values_.whiteBalanceGains, maxWhiteBalanceGain_);
    }
    whiteBalanceMode_ = mode;
}

void CaptureDevice::setWhiteBalanceModeLocked(WhiteBalanceGains gains, std::function<void(Time)> completion) {
    {
        std::lock_guard lock(mutex_);
        requireLock("setWhiteBalanceModeLocked");
        for (float g : {gains.redGain, gains.greenGain, gains.blueGain}) {
            // The negated test also rejects NaN, for which both comparisons are false. E.g. with
            // maximum 4, {1, 2.5, 4.2} throws and the mode stays as it was.
            if (!(g >= 1.0f && g <= maxWhiteBalanceGain_)) {
                throw std::out_of_range("white-balance gains must lie within [1, maxWhiteBalanceGain]");
            }
        }
        whiteBalanceMode_ = WhiteBalanceMode::locked;
        lockedGains_ = gains;
    }
    if (completion) {
        // The completion receives the main run loop's time at this call, in nanoseconds. It runs
        // later on the main queue, never synchronously.
        const auto now = foundation::RunLoop::main().now();
        foundation::DispatchQueue::main().async(
            [completion = std::move(completion), now] { completion(Time(now.count(), 1'000'000'000)); });
    }
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains() const {
    std::lock_guard lock(mutex_);
    if (whiteBalanceMode_ == WhiteBalanceMode::locked) return lockedGains_;
    return clampGains(values_.whiteBalanceGains, maxWhiteBalanceGain_);
}

WhiteBalanceGains CaptureDevice::grayWorldDeviceWhiteBalanceGains() const {
    // Unlike deviceWhiteBalanceGains, these are the frame's raw gains, neither clamped nor
    // affected by the locked mode.
    std::lock_guard lock(mutex_);
    return values_.whiteBalanceGains;
}

float CaptureDevice::maxWhiteBalanceGain() const {
    std::lock_guard lock(mutex_);
    return maxWhiteBalanceGain_;
}

WhiteBalanceTemperatureAndTintValues CaptureDevice::temperatureAndTintValues(WhiteBalanceGains gains) const {
    {
        std::lock_guard lock(mutex_);
        // An override answers with its temperature and zero tint, skipping both the cache and the
        // model.
        if (temperatureOverride_) return {*temperatureOverride_, 0.0f};
        if (lastTemperature_ && sameBits(lastTemperature_->first, gains)) return lastTemperature_->second;
    }
    // The engine asks 25 times a second, mostly for the gains of the same frame: the search
    // along the locus runs once for them.
    const auto values = WhiteBalanceModel::temperatureAndTint(gains);
    std::lock_guard lock(mutex_);
    lastTemperature_ = std::pair{gains, values};
    return values;
}

bool CaptureDevice::automaticallyAdjustsVideoHDREnabled() const {
    std::lock_guard lock(mutex_);
    return adjustsHDR_;
}

void CaptureDevice::setAutomaticallyAdjustsVideoHDREnabled(bool adjusts) {
    std::lock_guard lock(mutex_);
    requireLock("setAutomaticallyAdjustsVideoHDREnabled");
    adjustsHDR_ = adjusts;
}

bool CaptureDevice::isVideoHDREnabled() const {
    std::lock_guard lock(mutex_);
    return hdrEnabled_;
}

void CaptureDevice::setVideoHDREnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    requireLock("setVideoHDREnabled");
    // Setting HDR by hand throws while automatic adjustment is on, even under the configuration
    // lock.
    if (adjustsHDR_) throw std::logic_error("video HDR is set by hand only while it is not adjusted automatically");
    hdrEnabled_ = enabled;
}

// ---- Hooks ----

std::shared_ptr<FrameSource> CaptureDevice::frameSource() const {
    std::lock_guard lock(mutex_);
    return source_;
}

void CaptureDevice::setFrameSource(std::shared_ptr<FrameSource> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
    // Resetting sceneStart_ makes the new source start from scene time zero at the next beginScene
    // or nextFrame. values_ take the new source's initial values, or defaults when there is no
    // source.
    sceneStart_.reset();
    values_ = source_ ? source_->initialValues() : FrameValues{};
}

FrameValues CaptureDevice::currentValues() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void CaptureDevice::setManufacturer(std::string manufacturer) {
    std::lock_guard lock(mutex_);
    manufacturer_ = std::move(manufacturer);
}

void CaptureDevice::setSupportedSessionPresets(std::set<SessionPreset> presets) {
    std::lock_guard lock(mutex_);
    presets_ = std::move(presets);
}

void CaptureDevice::setLockForConfigurationFails(bool fails) {
    std::lock_guard lock(mutex_);
    lockFails_ = fails;
}

void CaptureDevice::setInputCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    inputFails_ = fails;
}

bool CaptureDevice::inputCreationFails() const {
    std::lock_guard lock(mutex_);
    return inputFails_;
}

void CaptureDevice::setFormats(std::vector<std::shared_ptr<const CaptureDeviceFormat>> formats) {
    std::lock_guard lock(mutex_);
    formats_ = std::move(formats);
    // An empty list leaves no active format, and resetDurationsLocked then keeps the previous
    // durations.
    activeFormat_ = formats_.empty() ? nullptr : formats_.front();
    resetDurationsLocked();
}

void CaptureDevice::setMaxWhiteBalanceGain(float gain) {
    std::lock_guard lock(mutex_);
    maxWhiteBalanceGain_ = gain;
}

void CaptureDevice::setTemperatureOverride(std::optional<float> kelvin) {
    std::lock_guard lock(mutex_);
    temperatureOverride_ = kelvin;
}

// ---- Frames ----

void CaptureDevice::beginScene(foundation::Nanoseconds now) {
    std::lock_guard lock(mutex_);
    // Only the first call sets the start. Later calls, and nextFrame, keep it until setFrameSource
    // clears it.
    if (!sceneStart_) sceneStart_ = now;
}

std::optional<Frame> CaptureDevice::nextFrame(foundation::Nanoseconds now) {
    std::shared_ptr<FrameSource> source;
    foundation::Nanoseconds sceneTime{0};
    {
        std::lock_guard lock(mutex_);
        if (!sceneStart_) sceneStart_ = now;
        source = source_;
        // E.g. a scene started at 1 s and a call at 1.5 s asks the source for its frame at 0.5 s.
        // The source itself is called outside the lock.
        sceneTime = now - *sceneStart_;
    }
    if (!source) return std::nullopt;
    auto frame = source->frameAt(sceneTime);
    if (frame) {
        std::lock_guard lock(mutex_);
        // values_ are taken only if the source was not replaced while the frame was produced. This
        // keeps an old source's frame from overwriting the new source's initial values.
        if (source_ == source) values_ = frame->values;
    }
    return frame;
}

}  // namespace av
