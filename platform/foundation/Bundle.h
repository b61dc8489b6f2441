#pragma once
// The application bundle: its resources and localisation tables ("resources/l10n/<lang>.json",
// one flat object of key → text per language). The language is chosen once from the preferred
// languages ("AppleLanguages" in the settings, the app's own override over the device's list) among
// the tables present; English when none matches. A missing key yields the key itself, as on the
// phone, so a gap is visible rather than blank.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class Bundle {
public:
    static Bundle& main();

    explicit Bundle(std::filesystem::path resources);

    const std::filesystem::path& resourcePath() const { return resources_; }
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type) const;

    // The available localisations ("en", "de", ...), sorted.
    std::vector<std::string> localizations() const;
    // The language the interface runs in for this launch.
    std::string preferredLocalization();
    std::string localizedString(const std::string& key, const std::string& value = {});
    // The text of `key` in a given language's table, without fall-back to another language.
    std::optional<std::string> localizedString(const std::string& key, const std::string& language,
                                               bool exact);

    // Best match of `preferred` (e.g. "de-CH", "pt-BR") among `available`; nullopt if none.
    static std::optional<std::string> matchLanguage(const std::vector<std::string>& preferred,
                                                    const std::vector<std::string>& available);

    // Forgets the chosen language and the loaded tables (a new launch; the test environment).
    void reload();
    static void resetMain();

private:
    const std::map<std::string, std::string>& table(const std::string& language);

    std::filesystem::path resources_;
    std::mutex mutex_;
    std::optional<std::string> language_;
    std::map<std::string, std::map<std::string, std::string>> tables_;
};

// The main bundle's text for `key`.
std::string localized(const std::string& key);

}  // namespace foundation
