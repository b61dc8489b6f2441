#pragma once
// The platform's shortest number-to-text conversion: the fewest digits that read back as the same
// value, ".0" for whole numbers, exponent form below 1e-4 and from 1e16 on
// (187.5 → "187.5", 120 → "120.0", 0.00001 → "1e-05", 2.2f → "2.2", NaN → "nan").
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

std::string describe(double value);
std::string describe(float value);

// A strict decimal parse: the whole text must be a number ("12", "-1.5", "1e3", "nan", "inf");
// leading or trailing junk gives none.
std::optional<double> parseDouble(std::string_view text);

}  // namespace foundation
