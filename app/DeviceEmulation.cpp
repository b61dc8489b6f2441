#include "app/DeviceEmulation.h"

#include <algorithm>
#include <sstream>
#include <tuple>

#include "app/MessageText.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "vantelo/support/SettingsKeys.h"

namespace app {
namespace {

const std::string settingKey = vantelo::SettingsKey::emulatedDeviceModel;

// The form two names are compared in: ASCII letters in lower case, the small capital R (U+0280)
// as "r"; everything else as it is.
std::string folded(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\xca' && i + 1 < name.size() && name[i + 1] == '\x80') {
            out += 'r';
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// The fewest insertions, deletions and substitutions of bytes that turn `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The form names are compared in for a suggestion: folded, without blanks and punctuation, so
// that "iphone14" is "iPhone 14" and "iPhone 14,2" is "iPhone14,2".
std::string bare(std::string_view name) {
    std::string out;
    for (const char c : folded(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    }
    return out;
}

// The names of `model` a person may give: its display name, then its machine identifiers.
std::vector<std::string> namesOf(const device::ModelCatalogue& catalogue, const device::Model& model) {
    std::vector<std::string> names{model.displayName};
    for (const auto& identifier : catalogue.identifiersOf(model.displayName)) names.push_back(identifier);
    return names;
}

}  // namespace

std::vector<device::Model> modelsSpelledAlike(const device::ModelCatalogue& catalogue, std::string_view name) {
    const std::string wanted = bare(name);
    std::vector<device::Model> alike;
    if (wanted.empty()) return alike;
    for (const auto& model : catalogue.all()) {
        const auto names = namesOf(catalogue, model);
        if (std::any_of(names.begin(), names.end(), [&](const std::string& each) { return bare(each) == wanted; })) {
            alike.push_back(model);
        }
    }
    return alike;
}

std::optional<device::Model> findModel(const device::ModelCatalogue& catalogue, std::string_view name) {
    if (auto model = catalogue.byDisplayName(name)) return model;
    if (auto model = catalogue.byIdentifier(name)) return model;
    const std::string wanted = folded(name);
    for (const auto& model : catalogue.all()) {
        if (folded(model.displayName) == wanted) return model;
        for (const auto& identifier : catalogue.identifiersOf(model.displayName)) {
            if (folded(identifier) == wanted) return catalogue.byIdentifier(identifier);
        }
    }
    return std::nullopt;
}

bool hasFrontCamera(const device::Model& model) {
    return model.idiom == device::Idiom::phone || model.idiom == device::Idiom::pad || model.idiom == device::Idiom::pod;
}

std::vector<std::string> closeModelNames(const device::ModelCatalogue& catalogue, std::string_view name, std::size_t count) {
    const std::string wanted = bare(name);
    if (wanted.empty()) return {};
    // A typing slip or two in a short name, more in a long one; a part of a name ("14 pro") is
    // close too.
    const std::size_t farthest = std::max<std::size_t>(2, wanted.size() / 4);
    struct Close {
        std::size_t distance;
        bool isIdentifier;  // display names first: they are what people type
        std::size_t order;
        std::string text;
        auto operator<=>(const Close&) const = default;
    };
    std::vector<Close> close;
    const auto& models = catalogue.all();
    for (std::size_t order = 0; order < models.size(); ++order) {
        const auto& model = models[order];
        if (!hasFrontCamera(model)) continue;
        const auto names = namesOf(catalogue, model);
        std::optional<Close> best;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string form = bare(names[i]);
            std::size_t distance = editDistance(wanted, form);
            if (wanted.size() >= 3 && form.find(wanted) != std::string::npos) distance = std::min<std::size_t>(distance, 1);
            // An identifier says nothing to most people: its model's name goes with it.
            Close candidate{distance, i > 0, order,
                            quotedForMessage(names[i]) + (i > 0 ? " (" + model.displayName + ")" : std::string())};
            if (!best || candidate < *best) best = std::move(candidate);
        }
        if (best && best->distance <= farthest) close.push_back(std::move(*best));
    }
    std::sort(close.begin(), close.end());
    // A name that differs only in case, blanks or punctuation is the one meant.
    const bool exact = !close.empty() && close.front().distance == 0;
    std::vector<std::string> result;
    for (std::size_t i = 0; i < close.size() && result.size() < count && (!exact || close[i].distance == 0); ++i) {
        result.push_back(close[i].text);
    }
    return result;
}

std::string modelList(const device::ModelCatalogue& catalogue) {
    std::string list;
    for (const auto& model : catalogue.all()) {
        if (!hasFrontCamera(model)) continue;
        list += model.displayName;
        const auto identifiers = catalogue.identifiersOf(model.displayName);
        for (std::size_t i = 0; i < identifiers.size(); ++i) list += (i == 0 ? "  (" : ", ") + identifiers[i];
        list += identifiers.empty() ? "\n" : ")\n";
    }
    return list;
}

std::optional<std::string> applyEmulatedDevice(const std::optional<std::string>& commandLineName, std::string* notice) {
    auto& defaults = foundation::UserDefaults::standard();
    const auto name = commandLineName ? commandLineName : defaults.string(settingKey);
    if (!name) return std::nullopt;
    auto& catalogue = device::ModelCatalogue::shared();
    auto model = findModel(catalogue, *name);
    if (!model) {
        // One model only that is spelled so but for case, blanks and punctuation: the one meant,
        // which would be the suggestion.
        if (const auto alike = modelsSpelledAlike(catalogue, *name); alike.size() == 1) {
            model = alike.front();
            if (notice) *notice = quotedForMessage(*name) + " taken as the " + model->displayName;
        }
    }
    std::string where;
    if (!commandLineName) {
        where = " in the setting \"" + std::string(settingKey) + "\" of " +
                (defaults.file().empty() ? std::string("the settings") : defaults.file().string());
    }
    if (!model) {
        std::string closest;
        for (const auto& close : closeModelNames(catalogue, *name)) closest += (closest.empty() ? "" : ", ") + close;
        return "unknown device model " + quotedForMessage(*name) + where + (closest.empty() ? "" : "; the closest: " + closest) +
               "; `vantelo --device list` shows them all";
    }
    if (!hasFrontCamera(*model)) {
        return "the " + model->displayName + where + " has no front camera to measure with; `vantelo --device list` shows the models that have one";
    }
    catalogue.setCurrent(*model);
    return std::nullopt;
}

std::optional<std::string> applyEmulatedScreen() {
    auto& screen = ui::Screen::main();
    const auto& catalogue = device::ModelCatalogue::shared();
    const auto fallback = catalogue.byDisplayName(fallbackModelName);
    const auto& model = catalogue.current().isUnrecognised() && fallback ? *fallback : catalogue.current();
    if (screen.setDisplayOf(model)) return std::nullopt;
    const auto bounds = screen.bounds();
    std::ostringstream text;
    text << "no screen size for " << model.description() << "; showing a " << bounds.width() << " × " << bounds.height()
         << "-point screen at scale " << screen.scale();
    return text.str();
}

}  // namespace app
