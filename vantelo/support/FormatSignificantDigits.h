#pragma once
// Numbers rounded to a number of significant digits, as the developer texts show camera values.
#include <string>

#include "vantelo/support/NumberFormatter.h"

namespace vantelo {

// x rounded (halves away from zero) to n significant digits and written by `formatter`;
// "inf" and "-inf" for the infinities, "0." and n − 1 zeros for zero. A single-precision value is
// widened first.
std::string formatSignificantDigits(int n, const NumberFormatter& formatter, double x);

// The three-digit form of the developer texts: "NaN" for NaN; magnitudes below 1e-9 count as 0;
// otherwise three significant digits in the "de_CH" form (23 → "23", 0.012345 → "0.0123").
std::string formatThreeSignificantDigits(double x);

}  // namespace vantelo
