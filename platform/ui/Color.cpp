/*
 * Colours hold a light and a dark variant and resolve to one of them by interface style. Named
 * colours come from one shared table that reads colors.json from the resources directory on first
 * lookup, under a mutex. The table reloads when that directory changes, and malformed entries are
 * logged and skipped. parseHex turns hex text into 0…1 components for the table. setStroke and
 * setFill resolve against the current traits before handing the colour to the current graphics
 * context.
 */
#include "platform/ui/Color.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/InterfaceError.h"

namespace ui {
namespace {

// Returns -1 for any other character, so parseHex rejects the text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The colour table of the current resources folder, read once per folder.
class ColorTable {
public:
    std::optional<Color> find(const std::string& name) {
        std::lock_guard lock(mutex_);
        const auto folder = foundation::resourcesDirectory();
        // loaded_ is set even when reading fails, so a missing file is not reread on every lookup
        // until the folder changes.
        if (!loaded_ || folder != folder_) load(folder);
        auto it = colors_.find(name);
        if (it == colors_.end()) return std::nullopt;
        return it->second;
    }

private:
    void load(const std::filesystem::path& folder) {
        folder_ = folder;
        loaded_ = true;
        colors_.clear();
        const auto file = folder / "colors.json";
        const auto bytes = foundation::readFile(file);
        if (!bytes) {
            foundation::log("Colours: cannot read " + file.string());
            return;
        }
        // Parsing with exceptions off yields a discarded value on bad JSON, which fails the object
        // check below.
        const auto json = nlohmann::json::parse(*bytes, nullptr, false);
        if (!json.is_object()) {
            foundation::log("Colours: " + file.string() + " is not a JSON object");
            return;
        }
        for (const auto& [name, entry] : json.items()) {
            std::optional<Rgba> light;
            std::optional<Rgba> dark;
            if (entry.is_object() && entry.contains("light") && entry["light"].is_string()) {
                light = Color::parseHex(entry["light"].get<std::string>());
                // "dark" defaults to the light value. When present, it must be a valid hex string
                // or the entry is skipped.
                dark = light;
                if (entry.contains("dark")) {
                    dark = entry["dark"].is_string() ? Color::parseHex(entry["dark"].get<std::string>())
                                                     : std::nullopt;
                }
            }
            if (!light || !dark) {
                foundation::log("Colours: entry \"" + name + "\" is malformed and was skipped");
                continue;
            }
            // The entry's name is kept on the colour.
            colors_.emplace(name, Color(*light, *dark, name));
        }
    }

    std::mutex mutex_;
    bool loaded_ = false;
    std::filesystem::path folder_;
    std::map<std::string, Color> colors_;
};

ColorTable& table() {
    // A function-local static, so it is made once, on first use, even with several threads.
    static ColorTable instance;
    return instance;
}

Rgba fixed(double r, double g, double b, double a = 1) { return {r, g, b, a}; }

}  // namespace

Color::Color(Rgba light, Rgba dark, std::string name) : light_(light), dark_(dark), name_(std::move(name)) {}

Color Color::rgba(double red, double green, double blue, double alpha) {
    const Rgba value{red, green, blue, alpha};
    // Both variants are equal, so the colour is fixed and unnamed.
    return Color(value, value);
}

Color Color::white(double white, double alpha) { return rgba(white, white, white, alpha); }

std::optional<Color> Color::lookup(const std::string& name) { return table().find(name); }

Color Color::named(const std::string& name) {
    if (auto color = lookup(name)) return *color;
    reportProgrammingError("no colour named \"" + name + "\" in the resources");
    // Falls back to clear whenever reportProgrammingError returns.
    return clearColor();
}

std::optional<Rgba> Color::parseHex(const std::string& text) {
    // Only 7 or 9 characters starting with '#' are accepted.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    double components[4] = {0, 0, 0, 1};
    // Each step reads one two-digit pair. For "#FF8000", i = 0, 2, 4 gives 1.0, 128/255 ≈ 0.502
    // and 0; alpha stays 1 unless a fourth pair exists.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        components[i / 2] = (high * 16 + low) / 255.0;
    }
    return Rgba{components[0], components[1], components[2], components[3]};
}

Color Color::clearColor() { return Color(); }
Color Color::whiteColor() { return rgba(1, 1, 1); }
Color Color::blackColor() { return rgba(0, 0, 0); }
Color Color::cyanColor() { return rgba(0, 1, 1); }
Color Color::lightGrayColor() { return white(2.0 / 3.0, 1); }
Color Color::systemOrangeColor() {
    return Color(fixed(1.0, 149 / 255.0, 0.0), fixed(1.0, 159 / 255.0, 10 / 255.0), "systemOrange");
}
Color Color::systemBlueColor() {
    return Color(fixed(0.0, 122 / 255.0, 1.0), fixed(10 / 255.0, 132 / 255.0, 1.0), "systemBlue");
}
Color Color::labelColor() { return Color(fixed(0, 0, 0), fixed(1, 1, 1), "label"); }

Color Color::withAlphaComponent(double alpha) const {
    Rgba light = light_;
    Rgba dark = dark_;
    light.alpha = alpha;
    dark.alpha = alpha;
    // The name is kept; only the alpha of both variants changes.
    return Color(light, dark, name_);
}

Rgba Color::resolved(UserInterfaceStyle style) const { return style == UserInterfaceStyle::dark ? dark_ : light_; }

Color Color::resolvedColor(const TraitCollection& traits) const {
    const Rgba value = resolved(traits.userInterfaceStyle);
    // The result is fixed, with both variants equal and the name kept.
    return Color(value, value, name_);
}

Color Color::cgColor() const { return resolvedColor(TraitCollection::current()); }

void Color::setStroke() const {
    // Without a current graphics context, nothing happens.
    if (auto* context = GraphicsContext::current()) context->setStrokeColor(cgColor());
}

void Color::setFill() const {
    if (auto* context = GraphicsContext::current()) context->setFillColor(cgColor());
}

}  // namespace ui
