#pragma once
#include "platform/device/Model.h"

namespace vantelo {

// Information about the device the application runs on.
class DeviceServiceI {
public:
    virtual ~DeviceServiceI() = default;
    virtual device::Model currentDevice() = 0;
};

}  // namespace vantelo
