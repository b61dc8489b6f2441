#pragma once
#include <array>
#include <string>

namespace vantelo {

// The unit in which a calibration's reference is entered and its reading compared. The ordinal is
// the index of the unit switch's segment.
enum class CalibrationUnit : int {
    ILLUMINANCE = 0,
    PPFD = 1,
};

inline constexpr std::array<CalibrationUnit, 2> allCalibrationUnits{CalibrationUnit::ILLUMINANCE,
                                                                    CalibrationUnit::PPFD};
// "ILLUMINANCE" or "PPFD": what calibration records carry.
std::string caseName(CalibrationUnit unit);
std::string localizedName(CalibrationUnit unit);

}  // namespace vantelo
