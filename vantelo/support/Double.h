#pragma once
// Texts and JSON values of numbers, as the platform's number extensions give them.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vantelo {

// decimals >= 0: fixed-point with that many decimals, like printf("%.*f") (the exact binary value
// is rounded, so an exact tie goes to the even digit), with the current locale's decimal
// separator. decimals < 0: rounded half away from zero to a multiple of 10^-decimals and written
// by `Formatters::number()` (12345 with -2 gives "12300").
std::string formatted(double value, int decimals);
// The same in a given locale (the current one above).
std::string formatted(double value, int decimals, const std::string& localeIdentifier);

// A finite number stays a number; infinities become "inf" and "-inf", NaN becomes "NaN", so that
// no reading turns silently into null.
nlohmann::json jsonValue(double value);

}  // namespace vantelo
