#pragma once
#include "vantelo/measure/DeviceCalibration.h"
#include "vantelo/measure/DeviceCalibrationId.h"

namespace vantelo {

// The measured calibration of each reference model.
class DeviceCalibrations {
public:
    DeviceCalibrations() = delete;

    static const DeviceCalibration& forId(DeviceCalibrationId id);
};

}  // namespace vantelo
