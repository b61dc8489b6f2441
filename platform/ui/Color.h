#pragma once
// Colours. A colour has a light and a dark variant (equal for fixed colours); views keep the colour
// itself and resolve it against the current appearance when they are drawn, while layers take a
// resolved, fixed colour (`cgColor()`), so a screen that colours a border must set it again when
// the appearance changes, as on the platform.
//
// Named colours come from resources/colors.json: { "name": { "light": "#RRGGBB[AA]",
// "dark": "#RRGGBB[AA]" } }, "dark" optional.
#include <optional>
#include <string>

#include "platform/ui/TraitCollection.h"

namespace ui {

struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 0;  // 0 … 1

    bool operator==(const Rgba&) const = default;
};

class Color {
public:
    // Clear.
    Color() = default;
    Color(Rgba light, Rgba dark, std::string name = {});

    static Color rgba(double red, double green, double blue, double alpha = 1);
    static Color white(double white, double alpha);
    // A named colour of the resources. An unknown name is a programming error (InterfaceError in
    // development builds; clear otherwise).
    static Color named(const std::string& name);
    static std::optional<Color> lookup(const std::string& name);
    // "#RRGGBB" or "#RRGGBBAA"; none when malformed.
    static std::optional<Rgba> parseHex(const std::string& text);

    static Color clearColor();
    static Color whiteColor();
    static Color blackColor();
    static Color cyanColor();
    static Color lightGrayColor();
    static Color systemOrangeColor();
    static Color systemBlueColor();
    // Text colour: black in light appearance, white in dark.
    static Color labelColor();

    Color withAlphaComponent(double alpha) const;
    Rgba resolved(UserInterfaceStyle style) const;
    // The variant for `traits`, as a fixed colour.
    Color resolvedColor(const TraitCollection& traits) const;
    // The variant for the application's current appearance, as a fixed colour (for layers).
    Color cgColor() const;
    bool isDynamic() const { return light_ != dark_; }
    const std::string& name() const { return name_; }
    Rgba light() const { return light_; }
    Rgba dark() const { return dark_; }

    // Sets the current graphics context's stroke or fill colour (inside View::draw).
    void setStroke() const;
    void setFill() const;

    bool operator==(const Color& other) const { return light_ == other.light_ && dark_ == other.dark_; }

private:
    Rgba light_;
    Rgba dark_;
    std::string name_;
};

}  // namespace ui
