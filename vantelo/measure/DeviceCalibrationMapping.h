#pragma once
#include <optional>

#include "platform/device/Model.h"
#include "vantelo/measure/DeviceCalibrationId.h"

namespace vantelo {

// Which calibration table a device model measures with.
class DeviceCalibrationMapping {
public:
    DeviceCalibrationMapping() = delete;

    // None for models without a table, the simulator and models the catalogue does not know.
    static std::optional<DeviceCalibrationId> calibrationId(const device::Model& model);
};

}  // namespace vantelo
