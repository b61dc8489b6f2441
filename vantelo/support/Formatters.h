#pragma once
// The two shared number formatters, each created once on first use (safely from any thread).
#include <string>

#include "vantelo/support/NumberFormatter.h"

namespace vantelo {

class Formatters {
public:
    Formatters() = delete;

    // Measurement texts: the current locale; decimal, no grouping, at most 4 fraction digits.
    static NumberFormatter& number();
    // Developer texts: "de_CH", decimal, no grouping, at most 9 fraction digits.
    static NumberFormatter& deCH();

    // The platform's current locale, the one every text of numbers, dates and regions follows:
    // the language the interface runs in with the region of the device's region format (the
    // settings' "AppleLocale"), as the phone composes it. English with the region format "de_CH"
    // is "en_CH"; German without a region is "de". A region format without a well-formed region
    // (two letters or three digits) adds none.
    static std::string currentLocaleIdentifier();
};

}  // namespace vantelo
