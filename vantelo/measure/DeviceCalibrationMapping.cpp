/*
 * Resolves a device model to the reference id whose calibration table it measures with, by looking
 * up the model's catalogue display name in a fixed table. Many display names share one id, so one
 * table serves several models. A name the table lacks gives none, and DeviceCalibrationService
 * then measures with a fallback table and reports the model.
 */
#include "vantelo/measure/DeviceCalibrationMapping.h"

#include <string>
#include <unordered_map>

namespace vantelo {

// The table is a function-local static, built on the first call; the language makes that first
// initialisation thread-safe, and later calls only look up. Keys are matched byte for byte, so
// spelling, case, spaces and parenthesised suffixes must equal the catalogue's display names
// exactly; one key uses a small-capital letter where a plain R would not match. If a key were
// listed twice, the initialiser-list insert would keep the first entry and drop the later one
// without error. DeviceCalibrationService::changedDevicesByVersion uses the same spellings.
std::optional<DeviceCalibrationId> DeviceCalibrationMapping::calibrationId(const device::Model& model) {
    // Keyed by the catalogue's display names. Models older than the calibrated ones, the HomePod
    // and the simulator (which carries the simulated model's name) have no table.
    static const std::unordered_map<std::string, DeviceCalibrationId> table{
        {"iPhone 5s", DeviceCalibrationId::iPhone5s},
        {"iPad Air", DeviceCalibrationId::iPhone5s},
        {"iPad (5th generation)", DeviceCalibrationId::iPhone5s},
        {"iPad (6th generation)", DeviceCalibrationId::iPhone5s},
        {"iPad (7th generation)", DeviceCalibrationId::iPhone5s},
        {"iPad (8th generation)", DeviceCalibrationId::iPhone5s},
        {"iPad Mini 2", DeviceCalibrationId::iPhone5s},
        {"iPad Mini 3", DeviceCalibrationId::iPhone5s},
        {"iPhone SE", DeviceCalibrationId::iPhoneSE},
        {"iPod touch (6th generation)", DeviceCalibrationId::iPhone6},
        {"iPod touch (7th generation)", DeviceCalibrationId::iPhone6},
        {"iPhone 6", DeviceCalibrationId::iPhone6},
        {"iPhone 6 Plus", DeviceCalibrationId::iPhone6},
        {"iPad Air 2", DeviceCalibrationId::iPhone6},
        {"iPad Mini 4", DeviceCalibrationId::iPhone6},
        {"iPad Pro (12.9-inch)", DeviceCalibrationId::iPhone6},
        {"iPhone 6s", DeviceCalibrationId::iPhone6s},
        {"iPhone 6s Plus", DeviceCalibrationId::iPhone6s},
        {"iPad Pro (9.7-inch)", DeviceCalibrationId::iPhone6s},
        {"iPhone 7", DeviceCalibrationId::iPhone7},
        {"iPhone 7 Plus", DeviceCalibrationId::iPhone7},
        {"iPad Air (3rd generation)", DeviceCalibrationId::iPhone7},
        {"iPad Mini (5th generation)", DeviceCalibrationId::iPhone7},
        {"iPad Pro (12.9-inch) (2nd generation)", DeviceCalibrationId::iPhone7},
        {"iPad Pro (10.5-inch)", DeviceCalibrationId::iPhone7},
        {"iPhone 8", DeviceCalibrationId::iPhoneX},
        {"iPhone 8 Plus", DeviceCalibrationId::iPhoneX},
        {"iPhone X", DeviceCalibrationId::iPhoneX},
        {"iPhone SE (2nd generation)", DeviceCalibrationId::iPhoneX},
        {"iPhone SE (3rd generation)", DeviceCalibrationId::iPhoneX},
        {"iPhone Xs", DeviceCalibrationId::iPhoneXS},
        {"iPhone Xs Max", DeviceCalibrationId::iPhoneXS},
        {"iPhone Xʀ", DeviceCalibrationId::iPhoneXS},
        {"iPad (9th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad (10th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Air (4th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Air (5th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Mini (6th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (11-inch)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (12.9-inch) (3rd generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (11-inch) (2nd generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (12.9-inch) (4th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (11-inch) (3rd generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (12.9-inch) (5th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (11-inch) (4th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPad Pro (12.9-inch) (6th generation)", DeviceCalibrationId::iPhoneXS},
        {"iPhone 11", DeviceCalibrationId::iPhone11},
        {"iPhone 11 Pro", DeviceCalibrationId::iPhone11},
        {"iPhone 11 Pro Max", DeviceCalibrationId::iPhone11},
        {"iPhone 12", DeviceCalibrationId::iPhone11},
        {"iPhone 12 mini", DeviceCalibrationId::iPhone11},
        {"iPhone 12 Pro", DeviceCalibrationId::iPhone11},
        {"iPhone 12 Pro Max", DeviceCalibrationId::iPhone11},
        {"iPhone 13", DeviceCalibrationId::iPhone11},
        {"iPhone 13 mini", DeviceCalibrationId::iPhone11},
        {"iPhone 13 Pro", DeviceCalibrationId::iPhone11},
        {"iPhone 13 Pro Max", DeviceCalibrationId::iPhone11},
        {"iPhone 14", DeviceCalibrationId::iPhone14},
        {"iPhone 14 Plus", DeviceCalibrationId::iPhone14},
        {"iPhone 14 Pro", DeviceCalibrationId::iPhone14},
        {"iPhone 14 Pro Max", DeviceCalibrationId::iPhone14},
        {"iPhone 15", DeviceCalibrationId::iPhone14},
        {"iPhone 15 Plus", DeviceCalibrationId::iPhone14},
        {"iPhone 15 Pro", DeviceCalibrationId::iPhone14},
        {"iPhone 15 Pro Max", DeviceCalibrationId::iPhone14},
        {"iPhone 16", DeviceCalibrationId::iPhone14},
        {"iPhone 16 Plus", DeviceCalibrationId::iPhone14},
        {"iPhone 16 Pro", DeviceCalibrationId::iPhone14},
        {"iPhone 16 Pro Max", DeviceCalibrationId::iPhone14},
        {"iPad Air (11-inch) (M2)", DeviceCalibrationId::iPhone14},
        {"iPad Air (13-inch) (M2)", DeviceCalibrationId::iPhone14},
        {"iPad Pro (11-inch) (M4)", DeviceCalibrationId::iPhone14},
        {"iPad Pro (13-inch) (M4)", DeviceCalibrationId::iPhone14},
    };
    // This is checked before the lookup, so a model the catalogue does not recognise gives none
    // even when its display name equals a key.
    if (!model.isKnownDevice()) return std::nullopt;
    // Example: a display name that is not a key, such as one for a model newer than every listed
    // name, misses here and gives none rather than the id of the nearest listed model.
    const auto found = table.find(model.displayName);
    if (found == table.end()) return std::nullopt;
    // Several keys map to the same id, so the result tells which table is used, not which model
    // was found.
    return found->second;
}

}  // namespace vantelo
