#pragma once
// The remote control's text commands and the strict readings of their arguments. Everything
// here reads text from the network: nothing trims, guesses or depends on the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantelo {

struct RemoteCommand {
    std::string command;                  // the first piece, upper-cased
    std::optional<std::string> argument;  // the second piece as sent; none without "="

    // "CMD[=ARG[=ignored...]]": split at every "=", the first piece upper-cased, the second
    // unchanged, the rest ignored.
    static RemoteCommand parse(std::string_view text);
};

// Upper case by Unicode's rules, the same in every locale ("ß" → "SS"). Bytes that are not
// UTF-8 each become U+FFFD, so the result is always valid UTF-8.
std::string upperCased(std::string_view text);

// A floating-point number as a whole: an optional sign, then digits with an optional decimal
// point and an optional exponent (e or E, optional sign, digits), or a hexadecimal form ("0x"
// then hexadecimal digits with an optional point and an optional binary exponent "p"), or inf,
// infinity or nan in any letter case. No white space, no other decimal separator. Read as the C
// library's strtod reads it: a value beyond the range reads as an infinity, one below it as zero
// (or the nearest subnormal), by its value however it is written ("0." and 400 zeros and "1" is
// zero, "1" and 400 zeros and "e-10" infinite).
std::optional<double> parseFloatingPoint(std::string_view text);
// The same read in single precision, as strtof reads it (rounded once, to the nearest float).
std::optional<float> parseSinglePrecision(std::string_view text);
// A decimal integer as a whole: an optional "+" or "-", then digits only, within 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view text);
// "true" → true, "false" → false in any letter case; anything else (or nothing) → none.
std::optional<bool> parseFlag(const std::optional<std::string>& text);

}  // namespace vantelo
