#include "app/DeviceEmulation.h"

#include <sstream>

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

std::string knownNames(const device::ModelCatalogue& catalogue) {
    std::string names;
    for (const auto& model : catalogue.all()) names += (names.empty() ? "" : ", ") + model.displayName;
    return names;
}

}  // namespace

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

std::string modelList(const device::ModelCatalogue& catalogue) {
    std::string list;
    for (const auto& model : catalogue.all()) {
        list += model.displayName;
        const auto identifiers = catalogue.identifiersOf(model.displayName);
        for (std::size_t i = 0; i < identifiers.size(); ++i) list += (i == 0 ? "  (" : ", ") + identifiers[i];
        list += identifiers.empty() ? "\n" : ")\n";
    }
    return list;
}

std::optional<std::string> applyEmulatedDevice(const std::optional<std::string>& commandLineName) {
    auto& defaults = foundation::UserDefaults::standard();
    const auto name = commandLineName ? commandLineName : defaults.string(settingKey);
    if (!name) return std::nullopt;
    auto& catalogue = device::ModelCatalogue::shared();
    const auto model = findModel(catalogue, *name);
    if (!model) {
        std::string where;
        if (!commandLineName) {
            where = " in the setting \"" + std::string(settingKey) + "\" of " +
                    (defaults.file().empty() ? std::string("the settings") : defaults.file().string());
        }
        return "unknown device model \"" + *name + "\"" + where + "; known models: " + knownNames(catalogue);
    }
    catalogue.setCurrent(*model);
    return std::nullopt;
}

std::optional<std::string> applyEmulatedScreen() {
    auto& screen = ui::Screen::main();
    const auto& model = device::ModelCatalogue::shared().current();
    if (screen.setDisplayOf(model)) return std::nullopt;
    const auto bounds = screen.bounds();
    std::ostringstream text;
    text << "no screen size for " << model.description() << "; showing a " << bounds.width() << " × " << bounds.height()
         << "-point screen at scale " << screen.scale();
    return text.str();
}

}  // namespace app
