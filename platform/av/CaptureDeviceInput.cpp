/*
 * Builds a session input for a camera, or returns nullptr with the reason in error when the device
 * is null or set to refuse input creation.
 */
#include "platform/av/CaptureDeviceInput.h"

#include "platform/av/CaptureDevice.h"

namespace av {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(std::shared_ptr<CaptureDevice> device, std::string* error) {
    if (!device) {
        if (error) *error = "no capture device";
        return nullptr;
    }
    if (device->inputCreationFails()) {
        if (error) *error = "the camera " + device->uniqueID() + " cannot be opened";
        return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
}

}  // namespace av
