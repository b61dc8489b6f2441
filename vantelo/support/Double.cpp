#include "vantelo/support/Double.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantelo/support/Formatters.h"

namespace vantelo {

std::string formatted(double value, int decimals) {
    return formatted(value, decimals, Formatters::currentLocaleIdentifier());
}

std::string formatted(double value, int decimals, const std::string& localeIdentifier) {
    if (decimals < 0) {
        double scale = std::pow(10.0, decimals);
        // Below 1e-323 the scale underflows to 0; every finite number then rounds to 0.
        double rounded = scale > 0 ? std::round(value * scale) / scale : (std::isfinite(value) ? 0.0 : value);
        return Formatters::number().string(rounded);
    }
    // to_chars rounds the exact binary value as printf does, but never follows the C locale.
    // Beyond 1100 decimals every double has shown all of its digits; the cap bounds the buffer.
    int precision = std::min(decimals, 1100);
    std::vector<char> buffer(static_cast<std::size_t>(precision) + 400);
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, precision);
    if (error != std::errc()) return {};
    std::string text(buffer.data(), end);
    if (auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, NumberFormatter::decimalSeparator(localeIdentifier));
    return text;
}

nlohmann::json jsonValue(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

}  // namespace vantelo
