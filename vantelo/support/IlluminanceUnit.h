#pragma once
#include <optional>
#include <string>

namespace vantelo {

// The unit illuminance is shown in. The raw value is what the settings store.
enum class IlluminanceUnit : int {
    FC = 0,   // foot-candles
    LUX = 1,
};

std::optional<IlluminanceUnit> illuminanceUnitFromRaw(int rawValue);
constexpr int rawValue(IlluminanceUnit unit) { return static_cast<int>(unit); }
// Lux has no abbreviation of its own: its short text is its full text.
std::string shortText(IlluminanceUnit unit);
std::string fullText(IlluminanceUnit unit);

}  // namespace vantelo
