#pragma once
// Bridges between the platform's locale identifiers and texts and ICU's, for the formatters.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace vantelo::icusupport {

// "de_CH" (the platform's form) and "de-CH" (a language tag) both name Swiss German; an
// identifier ICU cannot read gives the root locale.
icu::Locale locale(const std::string& identifier);
std::string utf8(const icu::UnicodeString& text);

}  // namespace vantelo::icusupport
