/*
 * Holds the fixed list of interface languages in one static vector and maps a localisation key to
 * one of them, falling back to English.
 */
#include "vantelo/services/Languages.h"

#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/ErrorCode.h"

namespace vantelo {

const std::vector<Language>& Languages::all() {
    // english() and german() read positions 0 and 1, so the order here must keep English and
    // German there.
    static const std::vector<Language> languages{
        {"en", "English", "en-us"},
        {"de", "Deutsch", "de-de"},
        {"fr", "Français", "fr-fr"},
        {"es", "Español", "es-es"},
        {"pt", "Português", "pt-br"},
        {"ru", "Русский", "ru-ru"},
        {"zh-Hans", "简体中文", "zh-cn"},
        {"zh-Hant", "繁體中文", "zh-tw"},
    };
    return languages;
}

const Language& Languages::english() { return all()[0]; }

const Language& Languages::german() { return all()[1]; }

Language Languages::languageForKey(const std::optional<std::string>& key) {
    if (!key) return english();
    // Exact, case-sensitive comparison: "de-CH" or "EN" matches nothing, is reported and gives
    // English.
    for (auto& language : all())
        if (language.key == *key) return language;
    AnalyticsService::shared().logError(ErrorCode::unknownLanguage,
                                        "iOS thought we support lang '" + *key + "' but we don't!");
    return english();
}

}  // namespace vantelo
