#include "vantelo/support/FormatSignificantDigits.h"

#include <algorithm>
#include <cmath>

#include "vantelo/support/Formatters.h"

namespace vantelo {

std::string formatSignificantDigits(int n, const NumberFormatter& formatter, double x) {
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    if (x == 0) return "0." + std::string(static_cast<std::size_t>(std::max(n - 1, 0)), '0');
    // All in double: a NaN passes through to the formatter and never meets an integer conversion.
    const double b = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - n + 1);
    const double v = b * std::round(x / b);
    return formatter.string(v);
}

std::string formatThreeSignificantDigits(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::fabs(x) < 1e-9) x = 0;
    return formatSignificantDigits(3, Formatters::deCH(), x);
}

}  // namespace vantelo
