#pragma once
#include <optional>
#include <string>
#include <vector>

#include "vantelo/services/Language.h"

namespace vantelo {

// The eight languages of the interface. English is the fallback everywhere.
class Languages {
public:
    Languages() = delete;

    // en, de, fr, es, pt, ru, zh-Hans, zh-Hant, in this order.
    static const std::vector<Language>& all();
    static const Language& english();
    static const Language& german();

    // No key: English, silently. Else the language whose key equals `key` exactly; none: the
    // mismatch is reported (error code 4, the key in the detail) and English is given.
    static Language languageForKey(const std::optional<std::string>& key);
};

}  // namespace vantelo
