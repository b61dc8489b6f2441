#pragma once
#include <map>
#include <string>

namespace vantelo {

// Path segments of the maker's site that have a page of their own in some languages.
class LocalizedUrlUtil {
public:
    LocalizedUrlUtil() = delete;

    // Language key → (segment → localised segment). Only German has its own pages.
    static const std::map<std::string, std::map<std::string, std::string>>& table();

    // "/" + the segment localised for the app language + "/" ("terms" in German: "/terms-de/").
    static std::string localizedPath(const std::string& segment);
    static std::string localizedPath(const std::string& segment, const std::string& languageKey);
};

}  // namespace vantelo
