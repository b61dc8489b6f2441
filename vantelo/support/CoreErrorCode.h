/*
 * Lists the camera and device calibration error codes. Each code is given a fixed log message and
 * a crash reporter code, and the three functions map an enumerator to its raw value, its message
 * and its recorded code.
 */
#pragma once
#include <string_view>

namespace vantelo {

// Problems of the camera and the device calibration, reported in the "vantelo.core-error" domain.
enum class CoreErrorCode : int {
    // The raw values run from 0 to 4 without gaps, and the recorded codes are chosen separately in
    // `recordedCode`.
    userDeniedCameraAccess = 0,
    manualCameraSettingError = 1,
    noCameraFound = 2,
    sessionPresetNotSupported = 3,
    noDefaultCalibration = 4,
};

constexpr int rawValue(CoreErrorCode code) { return static_cast<int>(code); }

constexpr std::string_view message(CoreErrorCode code) {
    switch (code) {
        case CoreErrorCode::userDeniedCameraAccess: return "user denied cam access";
        case CoreErrorCode::manualCameraSettingError: return "manual camera setting error";
        case CoreErrorCode::noCameraFound: return "no camera found";
        case CoreErrorCode::sessionPresetNotSupported:
            return "this device doesn't support vga640x480 session preset";
        case CoreErrorCode::noDefaultCalibration: return "no default calibration found for this device";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int; it gives an
    // empty message.
    return {};
}

// The code under which the crash reporter records the error.
constexpr int recordedCode(CoreErrorCode code) {
    switch (code) {
        // Camera problems are recorded in steps of 100 from 1000, and the missing calibration at
        // 2000.
        case CoreErrorCode::userDeniedCameraAccess: return 1000;
        case CoreErrorCode::manualCameraSettingError: return 1100;
        case CoreErrorCode::noCameraFound: return 1200;
        case CoreErrorCode::sessionPresetNotSupported: return 1300;
        case CoreErrorCode::noDefaultCalibration: return 2000;
    }
    // A value outside the enumerators is recorded as 0.
    return 0;
}

}  // namespace vantelo
