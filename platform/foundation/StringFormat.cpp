#include "platform/foundation/StringFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/foundation/NumberText.h"

namespace foundation {
namespace {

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
            return std::to_string(static_cast<std::int64_t>(number));
        case 'f': {
            char buffer[512];
            std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : std::min(precision, 100), number);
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
        int position = -1;
        while (k < format.size() && std::isdigit(static_cast<unsigned char>(format[k]))) ++k;
        if (k > j && k < format.size() && format[k] == '$') {
            position = std::stoi(std::string(format.substr(j, k - j)));
            j = k + 1;
        }
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            std::size_t p = j + 1;
            while (p < format.size() && std::isdigit(static_cast<unsigned char>(format[p]))) ++p;
            precision = p > j + 1 ? std::stoi(std::string(format.substr(j + 1, p - j - 1))) : 0;
            j = p;
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'q' || format[j] == 'z')) ++j;
        if (j >= format.size() || std::string_view("@difu").find(format[j]) == std::string_view::npos) {
            out += c;  // not a placeholder we fill: keep the text as written
            continue;
        }
        std::size_t index = position > 0 ? static_cast<std::size_t>(position - 1) : next++;
        if (index < arguments.size()) out += render(arguments[index], format[j], precision);
        i = j;
    }
    return out;
}

}  // namespace foundation
