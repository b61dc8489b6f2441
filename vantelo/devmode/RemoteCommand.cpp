#include "vantelo/devmode/RemoteCommand.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <locale.h>  // newlocale, locale_t
#include <stdlib.h>  // strtod_l, strtof_l

#include <cctype>
#include <charconv>
#include <string>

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

// Whether `text` is, as a whole, a number of the commands' syntax (Data model of the header).
bool isFloatingPointText(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity") || equalsIgnoringCase(text, "nan")) {
        return true;
    }
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    const auto exponent = text.find_first_of(hex ? "pP" : "eE");
    const auto mantissa = text.substr(0, exponent);
    if (hex ? !isMantissa(mantissa, isHexDigit) : !isMantissa(mantissa, isDigit)) return false;
    return exponent == std::string_view::npos || isExponent(text.substr(exponent + 1));
}

// The C library's "C" locale, whatever the program's own: a point is the decimal separator.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Reads a text of the syntax above as the C library does (strtod, strtof): rounded correctly to
// the nearest value, so that one beyond the range reads as an infinity and one below it as zero
// or the nearest subnormal, by its value, however many digits and whatever exponent it is
// written with.
template <typename Number>
std::optional<Number> readNumber(std::string_view text, Number (*read)(const char*, char**, locale_t)) {
    if (!isFloatingPointText(text)) return std::nullopt;
    const std::string terminated(text);
    char* end = nullptr;
    const Number value = read(terminated.c_str(), &end, cLocale());
    if (end != terminated.c_str() + terminated.size()) return std::nullopt;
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

std::optional<double> parseFloatingPoint(std::string_view text) { return readNumber<double>(text, strtod_l); }

std::optional<float> parseSinglePrecision(std::string_view text) { return readNumber<float>(text, strtof_l); }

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
