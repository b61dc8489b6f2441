/*
 * Gives each calibration id its enumerator spelling, which is used where an id is written to the
 * log.
 */
#include "vantelo/measure/DeviceCalibrationId.h"

namespace vantelo {

std::string_view caseName(DeviceCalibrationId id) {
    switch (id) {
        case DeviceCalibrationId::iPhone5s: return "iPhone5s";
        case DeviceCalibrationId::iPhoneSE: return "iPhoneSE";
        case DeviceCalibrationId::iPhone6: return "iPhone6";
        case DeviceCalibrationId::iPhone6s: return "iPhone6s";
        case DeviceCalibrationId::iPhone7: return "iPhone7";
        case DeviceCalibrationId::iPhoneX: return "iPhoneX";
        case DeviceCalibrationId::iPhoneXS: return "iPhoneXS";
        case DeviceCalibrationId::iPhone11: return "iPhone11";
        case DeviceCalibrationId::iPhone14: return "iPhone14";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an int, and
    // gives an empty name.
    return {};
}

}  // namespace vantelo
