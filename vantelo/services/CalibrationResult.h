#pragma once

namespace vantelo {

// The outcome of a calibration attempt; every value but APPLIED is a failure.
enum class CalibrationResult : int {
    APPLIED = 0,
    OUT_OF_RANGE = 1,
    INVALID_VALUES = 2,
};

}  // namespace vantelo
