#pragma once
#include <memory>
#include <string>

#include "platform/device/Model.h"
#include "vantelo/measure/DeviceServiceI.h"

namespace vantelo {

// The device's identity: its vendor identifier, model number and model.
class DeviceService : public DeviceServiceI {
public:
    static DeviceService& shared();
    static std::shared_ptr<DeviceService> sharedPointer();

    // The identifier of this installation as upper-case UUID text (8-4-4-4-12), "N/A" when there
    // is none. On Linux it is made once per installation and kept in the data folder
    // ("vendor-identifier"); a file that holds anything else is reported and replaced, and when
    // the folder cannot be written there is none. Safe from any thread.
    static std::string identifierForVendor();
    // The device's model number ("ModelNumber" of the device information); "N/A" when the device
    // gives none, as a Linux machine never does.
    static std::string modelNumber();
    // The name of the current model in reports and upload paths: its display name, or what
    // stands for it when the catalogue does not know the model.
    static std::string deviceName();
    // deviceName(), a blank and identifierForVendor(): the support ID.
    static std::string deviceLabel();

    device::Model currentDevice() override;
};

}  // namespace vantelo
