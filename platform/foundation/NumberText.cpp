#include "platform/foundation/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace foundation {
namespace {

// Lays out the shortest round-trip digits the way the phone prints numbers: plain decimal with
// at least one fractional digit, or d.ddde±XX when the value is tiny or beyond the range in which
// every integer is exact for its type (2^53 for doubles, 2^24 for floats).
template <typename T>
std::string layout(T value, T exactIntegerLimit) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);  // e.g. "-1.875e+02"

    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    if (value == 0) return sign + "0.0";

    if (exponent < -4 || std::fabs(value) > exactIntegerLimit) {
        std::string text = sign + digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        int magnitude = std::abs(exponent);
        if (magnitude < 10) text += "0";
        text += std::to_string(magnitude);
        return text;
    }
    std::string integerPart, fractionPart;
    if (exponent < 0) {
        integerPart = "0";
        fractionPart = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            integerPart = digits + std::string(intDigits - digits.size(), '0');
            fractionPart = "0";
        } else {
            integerPart = digits.substr(0, intDigits);
            fractionPart = digits.substr(intDigits);
        }
    }
    return sign + integerPart + "." + fractionPart;
}

}  // namespace

std::string describe(double value) { return layout(value, 9007199254740992.0); }
std::string describe(float value) { return layout(value, 16777216.0f); }

std::optional<double> parseDouble(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
        if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    }
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity and underflow as zero, as the phone's parser does.
        value = std::strtod(std::string(text).c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    if (result.ptr != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace foundation
