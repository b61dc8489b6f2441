#include "app/MeterHost.h"

#include <cmath>
#include <exception>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/DeviceEmulation.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/av/FrameSourceError.h"
#include "platform/av/RecordedFrameSource.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "vantelo/engine/CameraService.h"
#include "vantelo/engine/Core.h"
#include "vantelo/engine/CoreAnalyticsService.h"
#include "vantelo/engine/DeviceCalibrationService.h"
#include "vantelo/engine/DeviceService.h"

namespace app {
namespace {

constexpr double kReadingsInterval = 1.0;  // s
constexpr double kReadingsPhase = 0.02;    // s, half the engine's tick

// A reading with a fixed number of decimals; a dash while there is none.
std::string reading(double value, int decimals) {
    if (std::isnan(value)) return "-";
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string diffuserState(const vantelo::Core& core) {
    std::string text = core.diffuser() == vantelo::Diffuser::ACCESSORY ? "accessory" : "paper";
    if (!core.isDiffused) return text + ", detecting";
    return text + (*core.isDiffused ? ", on the camera" : ", lifted (sharp image)");
}

}  // namespace

// What the camera and the device calibration report, kept to explain a camera that does not
// start.
class MeterHost::CameraProblems : public vantelo::CoreAnalyticsService {
public:
    void logCoreInfo(vantelo::CoreErrorCode code) override { last = code; }
    void logCoreError(vantelo::CoreErrorCode code) override { last = code; }
    std::optional<vantelo::CoreErrorCode> last;
};

int MeterHost::runProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    auto parsed = ProgramOptions::parse(arguments);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        err << "vantelo: " << *error << "\n\n" << ProgramOptions::usage();
        return badInput;
    }
    const auto& options = std::get<ProgramOptions>(parsed);
    if (options.help) {
        out << ProgramOptions::usage();
        return success;
    }
    MeterHost host(options, out, err);
    return host.run();
}

MeterHost::MeterHost(ProgramOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), cameraProblems_(std::make_shared<CameraProblems>()) {}

MeterHost::~MeterHost() { stopTimers(); }

void MeterHost::stopTimers() {
    for (auto* timer : {&readingsStart_, &readingsTimer_, &cameraWatchdog_}) {
        if (*timer) (*timer)->invalidate();
    }
}

bool MeterHost::start() {
    if (auto error = applyEmulatedDevice(options_.deviceName)) {
        finish(badInput, *error);
        return false;
    }

    const auto framesFile = options_.framesFile.value_or(foundation::resourcesDirectory() / "demo" / "sequence.json");
    std::shared_ptr<av::FrameSource> source;
    try {
        source = av::FrameSource::recorded(framesFile);
    } catch (const av::FrameSourceError& error) {
        finish(badInput, error.what());
        return false;
    } catch (const std::exception& error) {
        finish(badInput, framesFile.string() + ": " + error.what());
        return false;
    }
    av::CaptureDevice::setFrontCamera(av::CaptureDevice::make(source));

    // The engine measures with the calibration of the model, read before the first frame.
    auto& calibration = vantelo::DeviceCalibrationService::shared();
    calibration.analyticsService = cameraProblems_;
    calibration.deviceService = vantelo::DeviceService::sharedPointer();
    calibration.deviceCalibration = calibration.readDeviceCalibration();
    if (cameraProblems_->last == vantelo::CoreErrorCode::noDefaultCalibration) {
        err_ << "vantelo: no calibration for " << vantelo::DeviceService::deviceName()
             << "; measuring with the newest model's (choose a model with --device)" << std::endl;
        cameraProblems_->last.reset();
    }
    vantelo::Core::shared();        // starts the engine's ticker

    auto& camera = vantelo::CameraService::shared();
    camera.analyticsService = cameraProblems_;
    camera.prepare([this] {
        auto& service = vantelo::CameraService::shared();
        if (service.hasCameraAccess.load() != true) {
            finish(cameraFailure, "camera access was denied");
        } else if (cameraProblems_->last) {
            finish(cameraFailure, "the camera could not be set up: " + std::string(vantelo::message(*cameraProblems_->last)));
        }
    });
    if (finished_) return false;

    cameraWatchdog_ = foundation::Timer::scheduledTimer(cameraStartTimeout, false, [this](foundation::Timer&) {
        checkCameraStarted();
    });
    // Half a tick after the engine's, so that each line shows a second the engine has finished.
    readingsStart_ = foundation::Timer::scheduledTimer(kReadingsPhase, false, [this](foundation::Timer&) {
        readingsTimer_ = foundation::Timer::scheduledTimer(kReadingsInterval, true, [this](foundation::Timer&) {
            printReadings();
        });
    });
    return true;
}

int MeterHost::run() {
    if (!start()) return exitCode_;
    while (!finished_) foundation::RunLoop::main().run();
    return exitCode_;
}

void MeterHost::checkCameraStarted() {
    if (finished_ || vantelo::CameraService::shared().isRunning) return;
    std::ostringstream message;
    message << "the camera did not start within " << cameraStartTimeout << " s";
    if (cameraProblems_->last) message << " (" << vantelo::message(*cameraProblems_->last) << ")";
    finish(cameraFailure, message.str());
}

void MeterHost::printReadings() {
    if (finished_) return;
    ++secondsShown_;
    out_ << readingsLine(vantelo::Core::shared(), secondsShown_) << std::endl;
    if (options_.seconds && secondsShown_ >= *options_.seconds) finish(success);
}

std::string MeterHost::readingsLine(const vantelo::Core& core, int seconds) {
    std::ostringstream line;
    line << std::setw(4) << seconds << " s  " << reading(core.lux, 0) << " lux (" << reading(core.fc, 1)
         << " fc)  PPFD " << reading(core.ppfd, 1) << " µmol/m²/s  DLI " << reading(core.dli, 2) << " mol/m²/day ("
         << reading(core.dliHours(), 0) << " h)  " << reading(core.cct, 0) << " K  light source "
         << core.activeLightSource().key << "  diffuser " << diffuserState(core);
    return line.str();
}

void MeterHost::finish(int exitCode, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    exitCode_ = exitCode;
    if (!message.empty()) err_ << "vantelo: " << message << std::endl;
    stopTimers();
    foundation::RunLoop::main().stop();
}

}  // namespace app
