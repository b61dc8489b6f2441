#pragma once
#include "vantelo/engine/DeviceCalibration.h"
#include "vantelo/engine/DeviceCalibrationId.h"

namespace vantelo {

// The measured calibration of each reference model.
class DeviceCalibrations {
public:
    DeviceCalibrations() = delete;

    static const DeviceCalibration& forId(DeviceCalibrationId id);
};

}  // namespace vantelo
