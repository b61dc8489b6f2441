#pragma once
#include <array>
#include <string>

namespace vantelo {

// What a calibration compares with: a reference meter or the lamp's specified light output.
enum class CalibrationType : int {
    METER = 0,
    CHART = 1,
};

inline constexpr std::array<CalibrationType, 2> allCalibrationTypes{CalibrationType::METER, CalibrationType::CHART};
// "METER" or "CHART": what calibration records carry.
std::string caseName(CalibrationType type);

}  // namespace vantelo
