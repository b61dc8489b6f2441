// The engine's 25 Hz ticker: smoothing, history, diffuser detection, camera housekeeping, hold
// and the diffuser type.
#include <algorithm>
#include <cmath>

#include "platform/av/CaptureDevice.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreCameraService.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/OpenCVWrapper.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

constexpr int kFilterLength = 25;       // samples: one second of ticks
constexpr int kTicksPer5FpsUpdate = 5;  // 0.2 s
constexpr double kDliFactor = 0.0036;   // (µmol/m²/s × h) → mol/m²/day: 3600 s/h over 10⁶ µmol/mol

// Votes for "diffused" above this blurriness; compared in single precision.
constexpr float kDiffusedBlurriness = 2.2f;
// Too little light for a vote: the threshold is higher while a diffuser is believed to be on,
// so that a dim, diffused scene does not flip the decision.
constexpr double kMinDiffusedIntensity = 0.2;
constexpr double kMinUndiffusedIntensity = 0.1;
constexpr std::size_t kDiffuserVotes = 3;

// PPFD factor of full-spectrum LEDs over their colour temperature (K → µmol/m²/s per lux).
const std::vector<std::pair<double, double>> kFullSpectrumLedFactors{{2500, 0.0175}, {3000, 0.018}, {3800, 0.019}};

// Rates and tick intervals live in 1 to 25; anything else is taken as the nearest bound before
// it can reach a division or a modulo.
int clampedTickInterval(int ticks) { return std::clamp(ticks, 1, Core::TICKS_PER_SECOND); }

}  // namespace

void Core::tick() {
    tickCounter += 1;
    if (tickCounter >= TICKS_PER_SECOND) tickCounter = 0;

    if (tickCounter % kTicksPer5FpsUpdate == 0) {
        updateTicker5Fps();
        if (!onHold) {
            appendAdvancedReadings();
            notifications.post(NotificationName::coreUpdated5Fps, tickCounter);
        }
    }
    if (!onHold) {
        updateFilters();
        notifications.post(NotificationName::coreUpdated25Fps, tickCounter);
        updateTicker1Fps();
        updateTickerCustomFps();
    }
}

void Core::updateTicker5Fps() {
    if (ui::Application::shared().applicationState() != ui::ApplicationState::active) return;
    CoreCameraService* camera = CoreCameraService::shared();
    if (!camera || camera->cameraAccess() != true) return;

    // The session changes state on its own queue; reading the flag once keeps the two branches
    // from seeing different values.
    const bool running = camera->running();
    if (!onHold && !running) {
        foundation::log("\U0001F501\u25B6\uFE0F auto-start in updateTicker5Fps");
        camera->start(false);
    } else if (onHold && running) {
        foundation::log("\U0001F501\u23F8\uFE0F auto-stop in updateTicker5Fps");
        camera->stop();
    }
}

void Core::updateTicker1Fps() {
    if (tickCounter != 0) return;
    if (isDiffuserDetectionEnabled_ && image) detectDiffuser(OpenCVWrapper::blurriness(*image));
    fps = imgCounter;
    imgCounter = 0;
}

void Core::updateTickerCustomFps() {
    if (tickCounter % clampedTickInterval(customUpdateEveryNTicks) == 0) {
        notifications.post(NotificationName::coreUpdatedCustomFps, tickCounter);
    }
}

void Core::updateFilters() {
    appendBounded(kFilterLength, luxFilterArray, calculatedLux);
    lux = mean(luxFilterArray);
    if (lux >= MAX_LUX_RANGE) lux = MAX_LUX_RANGE;
    fc = lux * LUX_FC_FACTOR;

    // Per sample, from the unsmoothed illuminance and the previous tick's colour temperature.
    appendBounded(kFilterLength, ppfdFilterArray, ppfdForLux(calculatedLux));
    ppfd = mean(ppfdFilterArray);
    dli = (ppfd * dliHours_) * kDliFactor;

    if (const auto c = currentCct()) appendBounded(kFilterLength, cctFilterArray, *c);
    cct = mean(cctFilterArray);
}

void Core::appendAdvancedReadings() {
    appendBounded(ADVANCED_READING_FILTER_LENGTH, advancedReadingLuxArray, lux);
    appendBounded(ADVANCED_READING_FILTER_LENGTH, advancedReadingCctArray, cct);
}

std::optional<double> Core::currentCct() {
    const CoreCameraService* camera = CoreCameraService::shared();
    const auto device = camera ? camera->captureDevice() : nullptr;
    if (!device) return std::nullopt;
    const av::WhiteBalanceGains gains = device->grayWorldDeviceWhiteBalanceGains();
    if (std::isnan(gains.redGain) || std::isnan(gains.greenGain) || std::isnan(gains.blueGain)) return std::nullopt;

    // The conversion is defined for gains in [1, max] only.
    const float maxGain = device->maxWhiteBalanceGain();
    const auto clamp = [maxGain](float gain) {
        gain = std::min(maxGain, gain);
        return gain <= 1.0f ? 1.0f : gain;
    };
    const av::WhiteBalanceGains clamped{clamp(gains.redGain), clamp(gains.greenGain), clamp(gains.blueGain)};
    return static_cast<double>(device->temperatureAndTintValues(clamped).temperature);
}

void Core::detectDiffuser(float blurriness) {
    // A NaN intensity is no evidence of darkness: it votes.
    const double minIntensity = isDiffused == true ? kMinDiffusedIntensity : kMinUndiffusedIntensity;
    if (I_lin < minIntensity) return;

    const bool vote = blurriness > kDiffusedBlurriness;  // NaN votes "not diffused"
    diffusedFilterArray.push_back(vote);
    if (diffusedFilterArray.size() > kDiffuserVotes) {
        diffusedFilterArray.erase(diffusedFilterArray.begin(),
                                  diffusedFilterArray.end() - static_cast<std::ptrdiff_t>(kDiffuserVotes));
    }
    const bool unanimous = std::all_of(diffusedFilterArray.begin(), diffusedFilterArray.end(),
                                       [vote](bool v) { return v == vote; });
    if (unanimous) isDiffused = vote;
}

double Core::ppfdForLux(double lux) {
    double factor;  // µmol/m²/s per lux
    if (diffuser_ == Diffuser::ACCESSORY) {
        factor = activeLightSource_.luxToPpfdFactorAccessory;
    } else if (activeLightSource_.key == "led_fs") {
        factor = DeviceCalibrationService::interpolate(kFullSpectrumLedFactors, cct);
    } else {
        factor = activeLightSource_.luxToPpfdFactor;
    }
    double p = factor * lux;
    if (p >= MAX_PPFD_RANGE) p = MAX_PPFD_RANGE;  // a NaN stays NaN
    return p;
}

void Core::setDiffuser(Diffuser diffuser) {
    diffuser_ = diffuser;
    foundation::NotificationCenter::defaultCenter().post(NotificationName::diffuserTypeChanged);
    coreUserDefaults->setDiffuser(diffuser);
    // A calibration made under one diffuser is wrong under another, and even re-choosing the
    // same one means the user starts over: back to the factory state.
    setUserCalibrationEnabled(false);
    setUserCalibrationFactor(1.0);
}

void Core::setHold(std::optional<bool> hold) {
    const bool holding = hold.value_or(!onHold);
    if (holding) {
        if (auto* camera = CoreCameraService::shared()) camera->stop();
        onHold = true;
    } else {
        if (auto* camera = CoreCameraService::shared()) camera->start(false);
        onHold = false;
    }
    for (const auto& name : coreUpdateNotificationNames) notifications.post(name, tickCounter);
}

int Core::updateEveryNTicks(int rate) {
    const float r = static_cast<float>(clampedTickInterval(rate));
    const float x = std::ceil((1.0f / r) * static_cast<float>(TICKS_PER_SECOND));
    const float ticks = std::min(x, static_cast<float>(TICKS_PER_SECOND));
    return ticks < 2.0f ? 1 : static_cast<int>(ticks);
}

double Core::mean(const std::vector<double>& values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

void Core::appendBounded(int n, std::vector<double>& values, double value) {
    if (std::isnan(value)) return;
    values.push_back(value);
    const std::size_t limit = static_cast<std::size_t>(std::max(n, 0));
    if (values.size() >= limit) {
        values.erase(values.begin(), values.end() - static_cast<std::ptrdiff_t>(limit));
    }
}

}  // namespace vantelo
