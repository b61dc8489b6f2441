#pragma once
#include <optional>
#include <string_view>

namespace vantelo {

// One per page of the main screen, in page order. The raw value is what the settings store.
enum class MeasurementType : int {
    PPFD = 0,
    DLI = 1,
    ILLUMINANCE = 2,
    CCT = 3,
};

std::optional<MeasurementType> measurementTypeFromRaw(int rawValue);
constexpr int rawValue(MeasurementType type) { return static_cast<int>(type); }
// "PPFD", "DLI", "ILLUMINANCE" or "CCT", as analytics reports it.
std::string_view caseName(MeasurementType type);

}  // namespace vantelo
