/*
 * Converts between platform locale identifiers and ICU locales, and between ICU strings and UTF-8.
 */
#include "vantelo/support/IcuSupport.h"

#include <algorithm>

namespace vantelo::icusupport {

icu::Locale locale(const std::string& identifier) {
    std::string id = identifier;
    std::replace(id.begin(), id.end(), '-', '_');
    icu::Locale result = icu::Locale::createCanonical(id.c_str());
    // A bogus locale gives the root locale.
    if (result.isBogus()) return icu::Locale::getRoot();
    return result;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    // `toUTF8String` appends to `result`, which starts empty.
    text.toUTF8String(result);
    return result;
}

}  // namespace vantelo::icusupport
