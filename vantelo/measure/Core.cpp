#include "vantelo/measure/Core.h"

#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"
#include "vantelo/measure/OpenCVWrapper.h"

namespace vantelo {
namespace {

constexpr double kTickInterval = 0.04;  // s, 25 ticks per second

// Diffuser factors while a diffuser covers the camera (or it is not decided yet).
constexpr double kPaperDiffuserFactor = 71;
constexpr double kAccessoryDiffuserFactor = 31;

// Scale of the developer-mode intensity, with and without a diffuser.
constexpr double kDiffusedIntensityScale = 3000;
constexpr double kUndiffusedIntensityScale = 1500;

foundation::SharedInstance<Core>& sharedCore() {
    static foundation::SharedInstance<Core> instance(
        [] { return std::make_shared<Core>(std::make_shared<CoreUserDefaults>(), "default"); });
    return instance;
}

}  // namespace

Core& Core::shared() { return sharedCore().get(); }

void Core::replaceShared(std::shared_ptr<Core> core) { sharedCore().replace(std::move(core)); }

Core::Core(std::shared_ptr<CoreUserDefaults> coreUserDefaults, std::string coreName) {
    foundation::log("\U0001F468\U0001F52C Initializing " + coreName + " Core!");
    this->coreName = std::move(coreName);
    this->coreUserDefaults = std::move(coreUserDefaults);

    // Read straight into the fields: the setters would store the values back, and a fresh
    // install must gain only the defaults that the getters themselves write.
    activeLightSource_ = this->coreUserDefaults->activeLightSource();
    dliHours_ = this->coreUserDefaults->dliHours();
    userCalibrationFactor_ = this->coreUserDefaults->userCalibrationFactor();
    isUserCalibrationEnabled_ = this->coreUserDefaults->isUserCalibrationEnabled();
    isDiffuserDetectionEnabled_ = this->coreUserDefaults->isDiffuserDetectionEnabled();
    diffuser_ = this->coreUserDefaults->diffuser();

    // The timer lives exactly as long as the engine: the destructor invalidates it.
    coreTicker = foundation::Timer::scheduledTimer(kTickInterval, true, [this](foundation::Timer&) { tick(); });
}

Core::~Core() {
    if (coreTicker) coreTicker->invalidate();
}

void Core::setDiffuserDetectionEnabled(bool enabled) {
    isDiffuserDetectionEnabled_ = enabled;
    coreUserDefaults->setDiffuserDetectionEnabled(enabled);
}

void Core::setActiveLightSource(const LightSource& lightSource) {
    activeLightSource_ = lightSource;
    coreUserDefaults->setActiveLightSource(lightSource);
}

void Core::setUserCalibrationFactor(double factor) {
    userCalibrationFactor_ = factor;
    coreUserDefaults->setUserCalibrationFactor(factor);
}

void Core::setUserCalibrationEnabled(bool enabled) {
    isUserCalibrationEnabled_ = enabled;
    coreUserDefaults->setUserCalibrationEnabled(enabled);
}

void Core::setDliHours(double hours) {
    dliHours_ = hours;
    coreUserDefaults->setDliHours(hours);
}

void Core::process(std::shared_ptr<const ui::Image> image, double aperture, double focalLength,
                   double exposureTargetOffset, double iso, double exposureSeconds) {
    const double N = aperture;
    const double f = focalLength;  // mm
    const double o = exposureTargetOffset;  // EV
    const double S = iso;
    const double t = exposureSeconds;  // s

    imgCounter += 1;
    this->image = std::move(image);
    this->iso = S;
    time = t;
    offset = o;

    // A frame always carries an image; without one there is nothing to measure it on.
    if (developerMode && this->image) {
        lightIsWhiteImage = OpenCVWrapper::showLightAsWhite(*this->image);
        meanYCenter = OpenCVWrapper::meanY(*this->image, 0.5);
        meanY = OpenCVWrapper::meanY(*this->image, 0.1);
        const double F = isDiffused == true ? kDiffusedIntensityScale : kUndiffusedIntensityScale;
        double q = f / (N + N);
        q = q * q;
        q = q * std::numbers::pi;
        q = q * t;
        q = q * S;
        vt2Intensity = std::exp2(o) * ((meanY / q) * F);
    }

    double K = UNDIFFUSED_FACTOR;
    if (isDiffused != false) {
        K = diffuser_ == Diffuser::ACCESSORY ? kAccessoryDiffuserFactor : kPaperDiffuserFactor;
    }

    // 2^o × 3.125 × N² / (t × S), kept in the base-2 form the calibration tables were made with.
    I_raw = std::exp2(o) * std::exp2((2 * std::log2(N) - std::log2(t)) - std::log2(S / 3.125));

    // Start-up stores the calibration before the camera can deliver a frame; should a frame ever
    // come first, it is measured with the newest model's table rather than dropped.
    const auto& stored = DeviceCalibrationService::shared().deviceCalibration;
    const DeviceCalibration& cal = stored ? *stored : DeviceCalibrations::forId(DeviceCalibrationId::iPhone14);

    double x = I_raw - cal.I_raw_dark;
    if (x < 0) x = 0;  // NaN stays NaN
    I_lin = DeviceCalibrationService::interpolate(cal.L_array, x) * (cal.M * x);

    const double u = isUserCalibrationEnabled_ ? userCalibrationFactor_ : 1.0;
    calculatedLux = (K * I_lin) * u;
}

}  // namespace vantelo
