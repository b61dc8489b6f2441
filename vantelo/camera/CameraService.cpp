/*
 * Sets up the front camera for light measurement and passes its frames to the engine. make builds
 * the service and observes its session's running key. prepare asks for permission, or restarts a
 * session that was set up before. initSession runs beginInitializing, findFrontCamera,
 * addInputAtPreset, lockMeasurementSettings and addVideoOutput in that order and stops at the
 * first failure. start and stop are gated by the isInitializing, isStarting, isStopping and
 * isRunning flags, and runningChanged is the only place that clears the first three. Each frame
 * reaches processSampleBuffer, where its luma plane becomes a grey image handed to Core with the
 * exposure values; the first frames, until one carries EXIF, also attempt the device-data upload,
 * which hasUploadedDeviceData_ limits to once.
 */
#include "vantelo/camera/CameraService.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureDeviceInput.h"
#include "platform/av/CaptureVideoDataOutput.h"
#include "platform/av/KeyValueChange.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/SampleBuffer.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/FirebaseService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/DateUtil.h"
#include "vantelo/support/FormatSignificantDigits.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// White balance locked where the camera's own colour correction stays out of the image; the
// colour temperature comes from the grey-world gains, which the camera keeps computing.
constexpr av::WhiteBalanceGains kLockedGains{2.0f, 1.0f, 2.0f};

// Limits of the older devices: exposures of at most 0.2 s, 5 to 30 frames per second.
constexpr av::Time kOlderMaxExposure(1, 5);
constexpr av::Time kOlderMinFrameDuration(1, 30);
constexpr av::Time kOlderMaxFrameDuration(1, 5);

constexpr const char* kBuiltInManufacturer = "Apple Inc.";

// A function-local static, so the holder is built on first use and is given make as the way to
// create the service.
foundation::SharedInstance<CameraService>& sharedCameraService() {
    static foundation::SharedInstance<CameraService> instance([] { return CameraService::make(); });
    return instance;
}

// start and stop run their checks and session calls here, away from the main queue where frames
// and prepare's work run.
foundation::DispatchQueue& sessionQueue() {
    return foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated);
}

// Whether the system is at least major.minor ("16.0" is at least 14.5).
bool systemVersionAtLeast(int major, int minor) {
    const std::string& version = ui::Device::current().systemVersion();
    // Missing parts stay 0: "15" compares as 15.0, and an empty version as 0.0.
    int have[2] = {0, 0};
    std::size_t position = 0;
    for (int& part : have) {
        if (position >= version.size()) break;
        std::size_t end = version.find('.', position);
        if (end == std::string::npos) end = version.size();
        const auto number = foundation::parseDouble(version.substr(position, end - position));
        // A part that does not parse stays 0; the clamp keeps the conversion to int defined for
        // huge values. Parts after the second are never read.
        if (number && std::isfinite(*number)) part = static_cast<int>(std::clamp(*number, 0.0, 1e6));
        position = end + 1;
    }
    // The major part decides unless it is equal, then the minor one does: "14.4" against 14.5
    // compares 4 >= 5 and gives false, while "15.0" gives true because 15 > 14.
    return have[0] != major ? have[0] > major : have[1] >= minor;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}


// A JSON number, or the text the platform writes for one that JSON cannot carry.
nlohmann::ordered_json jsonNumber(double value) {
    // JSON has no NaN or infinity, so those values become the platform's text instead.
    if (std::isfinite(value)) return value;
    return foundation::describe(value);
}

// A single-precision value as the number its shortest text reads (65.3f as 65.3, not
// 65.30000305175781).
nlohmann::ordered_json jsonNumber(float value) {
    if (!std::isfinite(value)) return foundation::describe(value);
    // Going through the shortest text removes the noise that widening a float to double adds. If
    // that text does not parse, the widened value is used.
    return foundation::parseDouble(foundation::describe(value)).value_or(static_cast<double>(value));
}

// The engine starts, stops and reads the camera through its own interface; installing the
// service there when this library is linked in keeps the engine's first use of it lazy.
[[maybe_unused]] const bool installedForCore = [] {
    // The lambda delays CameraService::shared, so the service is built only when the engine first
    // asks for it.
    CoreCameraService::install([]() -> CoreCameraService& { return CameraService::shared(); });
    return true;
}();

}  // namespace

CameraService& CameraService::shared() { return sharedCameraService().get(); }

std::shared_ptr<CameraService> CameraService::make() {
    // Uses new rather than make_shared because the constructor is private.
    std::shared_ptr<CameraService> service(new CameraService());
    std::weak_ptr<CameraService> weak = service;
    // The observer captures only a weak pointer, so the session's callback neither keeps the
    // service alive nor reaches one that has been destroyed.
    service->runningObservation_ = service->session->addObserver("running", [weak](const av::KeyValueChange& change) {
        if (auto self = weak.lock()) self->runningChanged(change);
    });
    return service;
}

CameraService::CameraService() : session(std::make_shared<av::CaptureSession>()) {}

// Ends the running observation before the members, the session among them, are destroyed.
CameraService::~CameraService() { runningObservation_.invalidate(); }

void CameraService::report(CoreErrorCode code, bool isError) const {
    // Without an analytics service, codes are dropped. isError selects between the error log and
    // the info log.
    if (!analyticsService) return;
    if (isError) {
        analyticsService->logCoreError(code);
    } else {
        analyticsService->logCoreInfo(code);
    }
}

void CameraService::prepare(std::function<void()> completion) {
    // Every path of prepare ends here: the notification is posted first, then the caller's
    // completion runs.
    const auto finish = [completion] {
        foundation::NotificationCenter::defaultCenter().post(NotificationName::cameraAccessStateKnown);
        if (completion) completion();
    };

    // An existing input means the set-up ran before, so this is a restart. Passing false means the
    // start is refused while a set-up is still in progress.
    if (!session->inputs().empty()) {
        start(false);
        finish();
        return;
    }
    // Access is already granted, so the set-up runs synchronously with no prompt.
    if (av::CaptureDevice::authorizationStatus(av::MediaType::video) == av::AuthorizationStatus::authorized) {
        hasCameraAccess = true;
        initSession();
        finish();
        return;
    }
    // The answer comes on a queue of the platform's; what it sets off touches the screens, so it
    // continues on the main queue.
    std::weak_ptr<CameraService> weak = weak_from_this();
    av::CaptureDevice::requestAccess(av::MediaType::video, [weak, finish](bool granted) {
        foundation::DispatchQueue::main().async([weak, finish, granted] {
            // If the service is gone by the time the answer arrives, neither the notification nor
            // the completion runs.
            auto self = weak.lock();
            if (!self) return;
            if (granted) {
                self->hasCameraAccess = true;
                self->initSession();
            } else {
                // A denial is stored as false. The engine can tell this apart from the empty value
                // that means not yet known.
                self->hasCameraAccess = false;
                self->report(CoreErrorCode::userDeniedCameraAccess, false);
            }
            finish();
        });
    });
}

void CameraService::start(bool force) {
    // The strong capture keeps the service alive until the queued block has run.
    sessionQueue().async([self = shared_from_this(), force] {
        if (self->isRunning) {
            foundation::log("\u26D4\uFE0F Can't start session! I'm running already.");
            return;
        }
        // force lets initSession's own start pass while isInitializing is still set; every other
        // caller is refused during the set-up.
        if (self->isInitializing && !force) {
            foundation::log("\u26D4\uFE0F Can't start session! I'm initializing.");
            return;
        }
        if (!self->canChangeRunningState("start")) return;
        foundation::log("\u25B6\uFE0F START RUNNING");
        // Set before startRunning and cleared only by runningChanged, so any start or stop in
        // between is refused by canChangeRunningState.
        self->isStarting = true;
        self->session->startRunning();
    });
}

void CameraService::stop() {
    sessionQueue().async([self = shared_from_this()] {
        if (!self->isRunning) {
            foundation::log("\u26D4\uFE0F Can't stop session! I'm not running.");
            return;
        }
        // stop has no force, so it is refused for the whole set-up, until the first running report
        // arrives.
        if (self->isInitializing) {
            foundation::log("\u26D4\uFE0F Can't stop session! I'm initializing.");
            return;
        }
        if (!self->canChangeRunningState("stop")) return;
        foundation::log("\u23F8\uFE0F STOP RUNNING");
        self->isStopping = true;
        self->session->stopRunning();
    });
}

bool CameraService::canChangeRunningState(const std::string& action) {
    const char* reason = nullptr;
    // The reasons are checked in this order and only the first one is logged: no inputs, then
    // starting, then stopping.
    if (session->inputs().empty()) {
        reason = " session! No inputs.";
    } else if (isStarting) {
        reason = " session! I'm starting.";
    } else if (isStopping) {
        reason = " session! I'm stopping.";
    }
    if (reason == nullptr) return true;
    foundation::log("\u26D4\uFE0F Can't " + action + reason);
    return false;
}

void CameraService::initSession() {
    foundation::log("\U0001F39E Initializing camera session!");
    if (!beginInitializing()) return;
    const auto input = findFrontCamera();
    // Each step has already reported its own failure, so the set-up only needs to end here.
    if (!input || !addInputAtPreset(input) || !lockMeasurementSettings()) return;
    addVideoOutput();
    // force is needed because isInitializing stays set until the session reports running. If no
    // input was added, nothing starts.
    if (!session->inputs().empty()) start(true);
}

bool CameraService::beginInitializing() {
    if (isInitializing) {
        foundation::log("\u26D4\uFE0F Already initializing... please check why I'm called! \u26D4\uFE0F");
        return false;
    }
    isInitializing = true;
    return true;
}

std::shared_ptr<av::CaptureDeviceInput> CameraService::findFrontCamera() {
    // Only the built-in wide-angle front camera is used. Finding none is reported as information,
    // not as an error.
    device = av::CaptureDevice::defaultDevice(av::CaptureDeviceType::builtInWideAngleCamera, av::MediaType::video,
                                              av::CaptureDevicePosition::front);
    if (!device) {
        report(CoreErrorCode::noCameraFound, false);
        return nullptr;
    }
    auto input = av::CaptureDeviceInput::make(device);
    // The camera exists but cannot be wrapped as an input, which is reported as a setting error.
    if (!input) report(CoreErrorCode::manualCameraSettingError, true);
    return input;
}

bool CameraService::addInputAtPreset(const std::shared_ptr<av::CaptureDeviceInput>& input) {
    // Two separate checks: the camera must support the preset, and the session must accept it.
    if (!device->supportsSessionPreset(SESSION_PRESET)) {
        report(CoreErrorCode::sessionPresetNotSupported, true);
        return false;
    }
    if (!session->canSetSessionPreset(SESSION_PRESET)) {
        report(CoreErrorCode::manualCameraSettingError, true);
        return false;
    }
    // The preset first: an input joins only a session whose preset its camera supports.
    session->setSessionPreset(SESSION_PRESET);
    if (!session->canAddInput(input)) {
        report(CoreErrorCode::manualCameraSettingError, true);
        return false;
    }
    session->addInput(input);
    return true;
}

bool CameraService::lockMeasurementSettings() {
    // Every setting needs the configuration lock, and every exit below releases it again.
    if (!device->lockForConfiguration()) {
        report(CoreErrorCode::manualCameraSettingError, true);
        return false;
    }
    try {
        device->setWhiteBalanceModeLocked(kLockedGains);
        device->setAutomaticallyAdjustsVideoHDREnabled(false);
        // The centre-stage calls are made only on 14.5 or later; they are class calls, not made on
        // this device.
        if (systemVersionAtLeast(14, 5)) {
            av::CaptureDevice::setCenterStageControlMode(av::CenterStageControlMode::app);
            av::CaptureDevice::setCenterStageEnabled(false);
        }
        // With no active format, the exposure and frame-rate limits are skipped and the set-up
        // still succeeds.
        if (const auto format = device->activeFormat()) limitExposureAndFrameRate(*format);
    } catch (const std::exception& error) {
        // A camera that refuses a setting (gains beyond its range, say) is a setting error, not
        // the end of the program.
        foundation::log(std::string("camera configuration refused: ") + error.what());
        device->unlockForConfiguration();
        report(CoreErrorCode::manualCameraSettingError, true);
        return false;
    }
    device->unlockForConfiguration();
    return true;
}

void CameraService::limitExposureAndFrameRate(const av::CaptureDeviceFormat& format) {
    const auto& ranges = format.videoSupportedFrameRateRanges();
    if (isOlderDevice()) {
        // Caps the exposure at 0.2 s: a format that allows 1/3 s gets 1/5, and one that allows
        // only 1/10 keeps 1/10.
        device->setActiveMaxExposureDuration(std::min(format.maxExposureDuration(), kOlderMaxExposure));
        if (!ranges.empty()) {
            // Only the first frame-rate range is used. max(1/60, 1/30) caps frames at 30 per
            // second, and min(1/2, 1/5) keeps at least 5.
            device->setActiveVideoMinFrameDuration(std::max(ranges.front().minFrameDuration(), kOlderMinFrameDuration));
            device->setActiveVideoMaxFrameDuration(std::min(ranges.front().maxFrameDuration(), kOlderMaxFrameDuration));
        }
    } else {
        // Newer devices get the format's full exposure and the first range's full frame durations.
        device->setActiveMaxExposureDuration(format.maxExposureDuration());
        if (!ranges.empty()) {
            device->setActiveVideoMinFrameDuration(ranges.front().minFrameDuration());
            device->setActiveVideoMaxFrameDuration(ranges.front().maxFrameDuration());
        }
    }
}

void CameraService::addVideoOutput() {
    auto output = av::CaptureVideoDataOutput::make();
    // In full-range bi-planar YUV, plane 0 is the luma that processSampleBuffer copies as grey.
    output->setPixelFormatType(av::PixelFormatType::yuv420BiPlanarFullRange);
    output->setSampleBufferDelegate(weak_from_this(), foundation::DispatchQueue::main().shared_from_this());
    // If the session refuses the output, the set-up still starts the session, but no frames
    // arrive.
    if (session->canAddOutput(output)) session->addOutput(output);
}

bool CameraService::isOlderDevice() const {
    return isOlderDevice(device::ModelCatalogue::shared().current().identifier);
}

bool CameraService::isOlderDevice(const std::string& machineIdentifier) {
    std::string number = machineIdentifier;
    // A comma becomes a dot and the family name is removed: "iPhone8,4" becomes 8.4, below 9, so
    // older; "iPad8,1" becomes 8.1, not below 8, so not older.
    replaceAll(number, ",", ".");
    for (const char* family : {"iPhone", "iPad", "iPod"}) replaceAll(number, family, "");
    const auto parsed = foundation::parseDouble(number);
    const float version = parsed ? static_cast<float>(*parsed) : 0.0f;  // a simulator's "arm64" reads 0
    const bool isPad = machineIdentifier.find("iPad") != std::string::npos;
    return version < (isPad ? 8.0f : 9.0f);
}

void CameraService::captureOutput(av::CaptureVideoDataOutput&, const std::shared_ptr<av::SampleBuffer>& sampleBuffer) {
    if (sampleBuffer) processSampleBuffer(*sampleBuffer);
}

void CameraService::processSampleBuffer(const av::SampleBuffer& sampleBuffer) {
    // Until a frame with EXIF arrives, each frame retries the read and the upload; the upload
    // itself is limited to once.
    if (!exif) {
        readExif(sampleBuffer);
        uploadDeviceData();
    }

    const auto& buffer = sampleBuffer.imageBuffer();
    if (!buffer) return;
    // A read-only lock lets the CPU read the planes, and the guard below pairs it with the unlock.
    buffer->lockBaseAddress(av::PixelBufferLockFlags::readOnly);
    // Unlocked on every way out, also should the engine throw.
    struct Unlock {
        av::PixelBuffer& buffer;
        ~Unlock() { buffer.unlockBaseAddress(av::PixelBufferLockFlags::readOnly); }
    } unlock{*buffer};

    // The luma plane as a tight grey bitmap: rows are copied `bytesPerRow` apart, however the
    // plane is padded.
    const std::uint8_t* plane = buffer->baseAddressOfPlane(0);
    const int width = buffer->width();
    const int height = buffer->height();
    const std::size_t bytesPerRow = buffer->bytesPerRowOfPlane(0);
    // Rows must be at least width bytes apart for the copy, and the engine call below reads the
    // device.
    if (plane == nullptr || width <= 0 || height <= 0 || bytesPerRow < static_cast<std::size_t>(width) || !device) {
        return;
    }
    // The same pixels as a frame before (a still scene) give the same image, copied once.
    auto image = framePool.make(buffer->contentId(), height, width, CV_8UC1, 1.0, ui::ImageOrientation::leftMirrored,
                                [&](cv::Mat& grey) {
        // Only width bytes per row are copied, so any padding at the end of each source row is
        // left out.
        const auto rowBytes = static_cast<std::size_t>(width);
        av::PixelBuffer::copyRows(plane, bytesPerRow, grey.data, rowBytes, rowBytes, static_cast<std::size_t>(height));
    });
    // The image is moved into the engine together with aperture, focal length (NaN until EXIF is
    // read), exposure target offset, ISO and exposure seconds. The guard unlocks the buffer after
    // this call returns.
    Core::shared().process(std::move(image), device->lensAperture(), focalLength, device->exposureTargetOffset(),
                           device->ISO(), device->exposureDuration().seconds());
}

void CameraService::runningChanged(const av::KeyValueChange& change) {
    // Other keys, and reports without a new value, change nothing.
    if (change.keyPath != "running" || !change.newValue) return;
    const bool running = *change.newValue;
    foundation::log(running ? "cam running" : "cam stopped");
    isRunning = running;
    // Any report clears all three transition flags, so it ends a set-up, a start or a stop alike.
    isStopping = false;
    isStarting = false;
    isInitializing = false;
}

std::string CameraService::exposureDebugText() const {
    if (!device) return "";
    // Reads the device's live values, so the text can differ from one frame to the next.
    return "I: " + formatThreeSignificantDigits(device->ISO()) + " E: " +
           formatThreeSignificantDigits(device->exposureDuration().seconds()) + " O: " +
           formatThreeSignificantDigits(device->exposureTargetOffset());
}

std::optional<int> CameraService::activeFps() const {
    if (!device) return std::nullopt;
    // The exposure time, bounded by the active frame durations. With durations of 1/30 to 1/5 s, a
    // 1/10 s exposure gives 1/10, or 10 fps, and a 1/100 s exposure gives 1/30, or 30 fps.
    const av::Time duration = std::max(std::min(device->activeVideoMaxFrameDuration(), device->exposureDuration()),
                                       device->activeVideoMinFrameDuration());
    const double fps = 1.0 / duration.seconds();
    // A zero, invalid or absurd duration has no frame rate to show.
    if (!(fps >= 0 && fps <= 1e6)) return std::nullopt;
    // Truncates: 29.97 frames per second shows as 29.
    return static_cast<int>(fps);
}

std::string CameraService::maxResolutionText() const {
    if (!device) return "";
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t area = 0;
    for (const auto& format : device->formats()) {
        const av::VideoDimensions d = format->highResolutionStillImageDimensions();
        // The area is 64-bit so the product of the two dimensions cannot overflow.
        const std::int64_t a = std::int64_t{d.width} * d.height;
        // Strictly larger, so among equal areas the first format wins.
        if (a > area) {
            area = a;
            width = d.width;
            height = d.height;
        }
    }
    if (area <= 0) return "";
    return std::to_string(width) + " * " + std::to_string(height);
}

std::pair<double, double> CameraService::cameraFpsRange() const {
    // Start values that any real range replaces; they are returned unchanged when no format has
    // ranges.
    double low = 99;
    double high = 0;
    if (!device) return {low, high};
    for (const auto& format : device->formats()) {
        for (const auto& range : format->videoSupportedFrameRateRanges()) {
            if (high < range.maxFrameRate()) high = range.maxFrameRate();
            if (low > range.minFrameRate()) low = range.minFrameRate();
        }
    }
    return {low, high};
}

std::optional<nlohmann::ordered_json> CameraService::deviceData() const {
    if (!device) return std::nullopt;
    using foundation::describe;
    const auto format = device->activeFormat();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto* firstRange =
        format && !format->videoSupportedFrameRateRanges().empty() ? &format->videoSupportedFrameRateRanges().front() : nullptr;
    const auto [lowFps, highFps] = cameraFpsRange();
    const ui::Device& platformDevice = ui::Device::current();

    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    // Most values are stored as the platform's text for the number, not as JSON numbers. Without a
    // format, the text for NaN is stored.
    data["f-number"] = describe(device->lensAperture());
    data["min-iso"] = describe(format ? format->minISO() : nan);
    data["max-iso"] = describe(format ? format->maxISO() : nan);
    data["min-time"] = describe(format ? format->minExposureDuration().seconds() : double{nan});
    data["max-time"] = describe(format ? format->maxExposureDuration().seconds() : double{nan});
    // A missing range is written as the string "nil" instead of a number.
    data["active-format-min-fps"] = firstRange ? jsonNumber(firstRange->minFrameRate()) : nlohmann::ordered_json("nil");
    data["active-format-max-fps"] = firstRange ? jsonNumber(firstRange->maxFrameRate()) : nlohmann::ordered_json("nil");
    data["camera-min-fps"] = jsonNumber(lowFps);
    data["camera-max-fps"] = jsonNumber(highFps);
    data["max-wbg"] = describe(device->maxWhiteBalanceGain());
    data["max-resolution"] = maxResolutionText();
    // Before any EXIF has been read, the NaN focal length is written as the string "nan".
    data["focal-length"] = std::isnan(focalLength) ? nlohmann::ordered_json("nan") : jsonNumber(focalLength);
    if (exif && exif->is_object() && exif->contains(av::exifFocalLengthIn35mmFilmKey)) {
        // Copied exactly as the EXIF holds it, whatever its JSON type.
        data["focal-length-35mm-equivalent"] = nlohmann::ordered_json((*exif)[av::exifFocalLengthIn35mmFilmKey]);
    } else {
        data["focal-length-35mm-equivalent"] = "N/A";
    }
    data["video-field-of-view"] = jsonNumber(format ? format->videoFieldOfView() : nan);
    data["type"] = platformDevice.model();
    data["hardware-string"] = device::ModelCatalogue::shared().current().identifier;
    data["model-number"] = DeviceService::modelNumber();
    data["device-name"] = platformDevice.name();
    data["ios-version"] = platformDevice.systemVersion();
    data["last-updated"] = DateUtil::currentDay();
    // Added only on system 14 or later, and only when the maker differs from the built-in
    // camera's.
    if (platformDevice.systemMajorVersion() >= 14 && device->manufacturer() != kBuiltInManufacturer) {
        data["camera-manufacturer"] = device->manufacturer();
    }
    return data;
}

void CameraService::readExif(const av::SampleBuffer& sampleBuffer) {
    const nlohmann::json attachments = sampleBuffer.attachments(av::AttachmentMode::shouldPropagate);
    const auto found = attachments.find(av::exifDictionaryKey);
    if (found == attachments.end() || !found->is_object()) return;  // the next frame tries again
    exif = std::make_shared<const nlohmann::json>(*found);
    const auto length = exif->find(av::exifFocalLengthKey);
    // A missing or non-numeric focal length leaves NaN. The EXIF is still stored, so later frames
    // do not read it again.
    focalLength = length != exif->end() && length->is_number() ? length->get<double>()
                                                               : std::numeric_limits<double>::quiet_NaN();
}

void CameraService::uploadDeviceData() {
    // Once per run: a camera that never attaches EXIF data must not upload with every frame.
    if (hasUploadedDeviceData_) return;
    // If analytics are not allowed, the flag stays unset and a later frame checks again.
    if (!Util::analyticsAllowed()) return;
    const auto data = deviceData();
    if (!data) return;
    // Set before the put, so a slow or failed upload is not tried again during this run.
    hasUploadedDeviceData_ = true;
    // One path for each pair of device name and vendor identifier, under the device-data root.
    const std::string path = "device-data/ios/" + DeviceService::deviceName() + " " + DeviceService::identifierForVendor();
    FirebaseService::put(Configuration::shared().deviceDataDatabaseRoot(), path, *data, {});
}

}  // namespace vantelo
