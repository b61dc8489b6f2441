#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/NumberText.h"

namespace foundation {
namespace {

constexpr int largestPrecision = 100;

// A run of digits as a number, capped at `cap`: a position or precision written with more
// digits than any text needs is as good as the cap, never an exception or an overflow.
std::size_t digits(std::string_view text, std::size_t cap) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc::result_out_of_range ? cap : std::min(value, cap);  // "" is 0
}

// An integer conversion of a double shows its whole part; one beyond the 64-bit range is written
// out digit by digit rather than converted (which would be undefined).
std::string wholePart(double number) {
    if (number >= -0x1p63 && number < 0x1p63) return std::to_string(static_cast<std::int64_t>(number));
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(number));
    return buffer;
}

std::string render(const FormatArgument& argument, char conversion, int precision) {
    if (auto* text = std::get_if<std::string>(&argument)) return *text;
    double number = 0;
    bool isInteger = false;
    std::int64_t integer = 0;
    if (auto* i = std::get_if<std::int64_t>(&argument)) {
        integer = *i;
        number = static_cast<double>(*i);
        isInteger = true;
    } else {
        number = std::get<double>(argument);
    }
    switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
            if (isInteger) return std::to_string(integer);
            if (!std::isfinite(number)) return describe(number);
            return wholePart(number);
        case 'f': {
            char buffer[512];  // 309 whole digits of the largest double, the point, 100 decimals
            std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : precision, number);
            return buffer;
        }
        default:  // '@'
            return isInteger ? std::to_string(integer) : describe(number);
    }
}

}  // namespace

std::string formatString(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Optional position "n$", optional precision ".n", length modifiers, then the conversion.
        std::size_t k = j;
        std::size_t position = 0;
        while (k < format.size() && std::isdigit(static_cast<unsigned char>(format[k]))) ++k;
        if (k > j && k < format.size() && format[k] == '$') {
            // Past every argument when too large: the placeholder stays empty.
            position = digits(format.substr(j, k - j), std::numeric_limits<std::size_t>::max());
            j = k + 1;
        }
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            std::size_t p = j + 1;
            while (p < format.size() && std::isdigit(static_cast<unsigned char>(format[p]))) ++p;
            precision = static_cast<int>(digits(format.substr(j + 1, p - j - 1), largestPrecision));
            j = p;
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'q' || format[j] == 'z')) ++j;
        if (j >= format.size() || std::string_view("@difu").find(format[j]) == std::string_view::npos) {
            out += c;  // not a placeholder we fill: keep the text as written
            continue;
        }
        std::size_t index = position > 0 ? position - 1 : next++;
        if (index < arguments.size()) out += render(arguments[index], format[j], precision);
        i = j;
    }
    return out;
}

}  // namespace foundation
