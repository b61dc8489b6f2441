#pragma once
#include <string_view>

namespace vantelo {

// The reference models for which a calibration table exists.
enum class DeviceCalibrationId {
    iPhone5s,
    iPhoneSE,
    iPhone6,
    iPhone6s,
    iPhone7,
    iPhoneX,
    iPhoneXS,
    iPhone11,
    iPhone14,
};

// The case's name, e.g. "iPhone14".
std::string_view caseName(DeviceCalibrationId id);

}  // namespace vantelo
