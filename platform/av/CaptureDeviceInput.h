#pragma once
// A capture session's input from a camera.
#include <memory>
#include <string>

namespace av {

class CaptureDevice;

class CaptureDeviceInput {
public:
    // The input for `device`; nullptr, with the reason in `error`, when there is no device or it
    // refuses (CaptureDevice::setInputCreationFails).
    static std::shared_ptr<CaptureDeviceInput> make(std::shared_ptr<CaptureDevice> device, std::string* error = nullptr);

    CaptureDeviceInput(const CaptureDeviceInput&) = delete;
    CaptureDeviceInput& operator=(const CaptureDeviceInput&) = delete;

    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

private:
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

    std::shared_ptr<CaptureDevice> device_;
};

}  // namespace av
