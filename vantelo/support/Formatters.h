#pragma once
// The two shared number formatters, each created once on first use (safely from any thread).
#include <string>

#include "vantelo/support/NumberFormatter.h"

namespace vantelo {

class Formatters {
public:
    Formatters() = delete;

    // Measurement texts: the current locale until `LocaleService` sets the device language;
    // decimal, no grouping, at most 4 fraction digits.
    static NumberFormatter& number();
    // Developer texts: "de_CH", decimal, no grouping, at most 9 fraction digits.
    static NumberFormatter& deCH();

    // The platform's current locale: the settings' "AppleLocale" (the device's region format,
    // e.g. "de_CH") when there is one, else the language the interface runs in.
    static std::string currentLocaleIdentifier();
};

}  // namespace vantelo
