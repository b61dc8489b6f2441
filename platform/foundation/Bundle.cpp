/*
 * Finds resources in one directory and serves localised text from per-language JSON tables in its
 * l10n subdirectory. preferredLocalization picks a language once, from the AppleLanguages setting
 * and the tables present, and falls back to "en". localizedString then reads that language's
 * table, which table() loads on first use and caches. mutex_ guards both the chosen language and
 * the cache, and reload clears both so that the next call chooses and loads again.
 */
#include "platform/foundation/Bundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"

namespace foundation {
namespace fs = std::filesystem;
namespace {

// Holds the main bundle, built by this factory over resourcesDirectory(); main() and resetMain()
// both go through it.
foundation::SharedInstance<Bundle> mainBundle([] { return std::make_shared<Bundle>(resourcesDirectory()); });

// Normalises a tag for comparison: ASCII letters go to lower case and underscores become dashes,
// so "pt_BR" and "pt-BR" both become "pt-br".
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

// Always yields at least one part: "de-ch" gives {"de","ch"}, "de" gives {"de"} and "" gives {""},
// so parts[0] can always be read. When no dash is left, dash - start is huge and substr takes the
// rest of the string.
std::vector<std::string> split(const std::string& tag) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto dash = tag.find('-', start);
        parts.push_back(tag.substr(start, dash - start));
        if (dash == std::string::npos) return parts;
        start = dash + 1;
    }
}

// Chinese is chosen by script: an explicit Hans/Hant subtag, else the region's customary script.
std::string chineseVariant(const std::vector<std::string>& parts) {
    // An explicit script subtag wins over any region, so "zh-hant-cn" gives "zh-hant" before the
    // region loop ever sees "cn".
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "hant") return "zh-hant";
        if (parts[i] == "hans") return "zh-hans";
    }
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return "zh-hant";
    return "zh-hans";
}

}  // namespace

Bundle& Bundle::main() { return mainBundle.get(); }
void Bundle::resetMain() { mainBundle.reset(); }

Bundle::Bundle(fs::path resources) : resources_(std::move(resources)) {}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    // Names come from the application's own code, but never let one step outside the bundle.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return std::nullopt;
    fs::path path = resources_ / (type.empty() ? name : name + "." + type);
    if (fs::exists(path)) return path;
    return std::nullopt;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> languages;
    std::error_code ec;
    // With the error_code overload, a missing l10n directory ends the loop with an empty list
    // instead of throwing.
    for (auto& entry : fs::directory_iterator(resources_ / "l10n", ec))
        if (entry.path().extension() == ".json") languages.push_back(entry.path().stem().string());
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::optional<std::string> Bundle::matchLanguage(const std::vector<std::string>& preferred,
                                                 const std::vector<std::string>& available) {
    for (auto& wanted : preferred) {
        auto tag = lower(wanted);
        auto parts = split(tag);
        // Chinese is rewritten to its script form before matching; for example, "zh-HK" becomes
        // "zh-hant". It is also kept out of the second, primary-subtag pass, so "zh-hant" never
        // falls back to a "zh-hans" table.
        if (parts[0] == "zh") tag = chineseVariant(parts);
        // Preferences are tried in order, and the first one to match anything wins. For
        // {"de-CH","en"} with {"de","en"}, the exact pass finds nothing for "de-ch", and the
        // second pass then returns "de" by its primary subtag.
        for (auto& candidate : available)
            if (lower(candidate) == tag) return candidate;
        for (auto& candidate : available)
            if (parts[0] != "zh" && split(lower(candidate))[0] == parts[0]) return candidate;
    }
    return std::nullopt;
}

std::string Bundle::preferredLocalization() {
    std::lock_guard lock(mutex_);
    // Chosen once under the lock. localizations() is read here too, so later changes to the
    // settings or to the directory take effect only after reload().
    if (!language_) {
        auto preferred = UserDefaults::standard().stringArray("AppleLanguages").value_or(std::vector<std::string>{});
        auto available = localizations();
        language_ = matchLanguage(preferred, available).value_or("en");
    }
    return *language_;
}

const std::map<std::string, std::string>& Bundle::table(const std::string& language) {
    auto found = tables_.find(language);
    if (found != tables_.end()) return found->second;
    std::map<std::string, std::string> entries;
    // A table that cannot be read or parsed is cached as empty, so its file is read only once and
    // every key looked up in it misses.
    if (auto text = readFile(resources_ / "l10n" / (language + ".json"))) {
        // Parsing without exceptions turns bad JSON into a value that is not an object, which
        // lands in the logging branch.
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_object()) {
            for (auto& [key, value] : json.items())
                if (value.is_string()) entries.emplace(key, value.get<std::string>());
        } else {
            log("❌ Localisation table " + language + ".json is not a JSON object");
        }
    }
    // std::map nodes do not move, so the returned reference stays valid while other languages are
    // added; reload() clears the map and ends it.
    return tables_.emplace(language, std::move(entries)).first->second;
}

std::optional<std::string> Bundle::localizedString(const std::string& key, const std::string& language, bool) {
    std::lock_guard lock(mutex_);
    // table() relies on mutex_ being held, and this lock supplies it.
    auto& entries = table(language);
    auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value) {
    // preferredLocalization takes and releases mutex_ before the lookup locks it again. std::mutex
    // is not recursive, so the two locks must not nest.
    auto language = preferredLocalization();
    if (auto text = localizedString(key, language, true)) return *text;
    // As on the phone, a key missing from the running language's table shows the key itself,
    // which makes a gap visible rather than blank.
    return value.empty() ? key : value;
}

void Bundle::reload() {
    std::lock_guard lock(mutex_);
    language_.reset();
    tables_.clear();
}

std::string localized(const std::string& key) { return Bundle::main().localizedString(key); }

}  // namespace foundation
