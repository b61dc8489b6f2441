#pragma once
// A font: its PostScript-style name, its family and its size in points. There is no rasteriser;
// the font only feeds the platform's text metrics (see Label) and what screens ask of it.
#include <string>

namespace ui {

class Font {
public:
    // The system font, 17 points.
    Font();
    // A font by name ("NunitoSans-SemiBold", "Nunito Sans SemiBold", "SourceSerifPro-Regular").
    // The family is the name's family part: the known families are matched with or without
    // spaces; any other name is its own family.
    Font(std::string name, double size);

    static Font systemFont(double size);
    static Font boldSystemFont(double size);

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    Font withSize(double size) const;
    // Height of one line of text in points.
    double lineHeight() const;

    bool operator==(const Font&) const = default;

private:
    std::string name_;
    std::string family_;
    double size_;
};

}  // namespace ui
