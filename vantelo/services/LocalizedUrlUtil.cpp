/*
 * Maps a site path segment to its localised form for a language, through a static two-level table
 * keyed first by language key, then by segment.
 */
#include "vantelo/services/LocalizedUrlUtil.h"

#include "vantelo/services/LocaleService.h"

namespace vantelo {

const std::map<std::string, std::map<std::string, std::string>>& LocalizedUrlUtil::table() {
    static const std::map<std::string, std::map<std::string, std::string>> entries{
        {"de", {{"terms", "terms-de"}, {"privacy", "privacy-de"}}},
    };
    return entries;
}

std::string LocalizedUrlUtil::localizedPath(const std::string& segment) {
    // Takes the running interface language, creating LocaleService on first use.
    return localizedPath(segment, LocaleService::shared().appLanguage().key);
}

std::string LocalizedUrlUtil::localizedPath(const std::string& segment, const std::string& languageKey) {
    // A language or segment missing from the table keeps the segment as it is: "privacy" in "fr"
    // gives "/privacy/".
    if (auto language = table().find(languageKey); language != table().end())
        if (auto found = language->second.find(segment); found != language->second.end())
            return "/" + found->second + "/";
    return "/" + segment + "/";
}

}  // namespace vantelo
