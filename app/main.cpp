// The program: measures one built-in grey frame (f/2.2, 1/1000 s, ISO 23, no exposure offset)
// with the engine and prints what it computes.
#include <iostream>
#include <opencv2/core.hpp>

#include "app/DeviceEmulation.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/NumberText.h"
#include "vantelo/engine/Core.h"
#include "vantelo/engine/DeviceCalibrationService.h"

int main(int argc, char** argv) {
    std::optional<std::string> deviceName;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--device" && i + 1 < argc) deviceName = argv[++i];
    }
    if (auto error = app::applyEmulatedDevice(deviceName)) {
        std::cerr << "vantelo: " << *error << '\n';
        return 2;
    }
    auto& calibration = vantelo::DeviceCalibrationService::shared();
    calibration.deviceCalibration = calibration.readDeviceCalibration();

    auto& core = vantelo::Core::shared();
    auto frame = ui::Image::make(cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)), 1, ui::ImageOrientation::leftMirrored);
    core.process(frame, 2.2, 2.71, 0, 23, 0.001);

    using foundation::describe;
    std::cout << "device: " << device::ModelCatalogue::shared().current().description() << '\n'
              << "I_raw: " << describe(core.I_raw) << '\n'
              << "I_lin: " << describe(core.I_lin) << '\n'
              << "illuminance: " << describe(core.calculatedLux) << " lux\n";
    return 0;
}
