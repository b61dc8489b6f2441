#include "vantelo/devmode/RemoteCommand.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantelo {
namespace {

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Digits with at most one point and at least one digit; `digit` says what a digit is.
template <typename IsDigit>
bool isMantissa(std::string_view text, IsDigit digit) {
    bool seenPoint = false;
    bool seenDigit = false;
    for (const char c : text) {
        if (c == '.') {
            if (seenPoint) return false;
            seenPoint = true;
        } else if (digit(c)) {
            seenDigit = true;
        } else {
            return false;
        }
    }
    return seenDigit;
}

// An exponent's text after its letter: an optional sign and at least one digit.
bool isExponent(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// `text` has been checked against the syntax; from_chars reads it exactly and without a locale.
// Out of range, it leaves the value alone: a negative exponent means the value was too small.
double readChecked(std::string_view text, std::chars_format format, bool exponentNegative) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        return exponentNegative ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return value;
}

}  // namespace

RemoteCommand RemoteCommand::parse(std::string_view text) {
    RemoteCommand parsed;
    const auto first = text.find('=');
    parsed.command = upperCased(text.substr(0, first));
    if (first != std::string_view::npos) {
        const auto rest = text.substr(first + 1);
        parsed.argument = std::string(rest.substr(0, rest.find('=')));
    }
    return parsed;
}

std::string upperCased(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toUpper(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::optional<double> parseFloatingPoint(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        const auto p = text.find_first_of("pP");
        const auto mantissa = text.substr(0, p);
        if (!isMantissa(mantissa, isHexDigit)) return std::nullopt;
        const bool hasExponent = p != std::string_view::npos;
        if (hasExponent && !isExponent(text.substr(p + 1))) return std::nullopt;
        value = readChecked(text, std::chars_format::hex, hasExponent && text[p + 1] == '-');
    } else {
        const auto e = text.find_first_of("eE");
        const auto mantissa = text.substr(0, e);
        if (!isMantissa(mantissa, isDigit)) return std::nullopt;
        const bool hasExponent = e != std::string_view::npos;
        if (hasExponent && !isExponent(text.substr(e + 1))) return std::nullopt;
        value = readChecked(text, std::chars_format::general, hasExponent && text[e + 1] == '-');
    }
    return negative ? -value : value;
}

std::optional<float> parseSinglePrecision(std::string_view text) {
    const auto value = parseFloatingPoint(text);
    if (!value) return std::nullopt;
    // Beyond the single-precision range the conversion itself would be undefined; it reads as
    // an infinity, as a value beyond the range of the text's own type does.
    if (std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max())) {
        return *value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(*value);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
        if (!isDigit(c)) return std::nullopt;
    }
    // from_chars takes a "-" but not a "+": reading the minus with the digits keeps the most
    // negative value in range.
    const std::string_view readable = !text.empty() && text[0] == '+' ? digits : text;
    std::int64_t value = 0;
    const auto result = std::from_chars(readable.data(), readable.data() + readable.size(), value);
    if (result.ec != std::errc() || result.ptr != readable.data() + readable.size()) return std::nullopt;
    return value;
}

std::optional<bool> parseFlag(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (equalsIgnoringCase(*text, "true")) return true;
    if (equalsIgnoringCase(*text, "false")) return false;
    return std::nullopt;
}

}  // namespace vantelo
