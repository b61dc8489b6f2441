/*
 * Builds fonts and gives each one a family found from its name by a prefix match against a short
 * list of known families, spaces ignored on both sides.
 */
#include "platform/ui/Font.h"

#include <array>
#include <cmath>

namespace ui {
namespace {

std::string withoutSpaces(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != ' ') result += c;
    }
    return result;
}

std::string familyOf(const std::string& name) {
    static const std::array<const char*, 4> families = {"Source Serif Pro", "Nunito Sans", "System Font",
                                                        "Helvetica Neue"};
    const std::string compact = withoutSpaces(name);
    for (const char* family : families) {
        const std::string spaced = family;
        const std::string joined = withoutSpaces(spaced);
        // A name such as "Family Name Bold" matches by the spaced prefix and "FamilyName-Bold" by
        // the spaceless one; the first family in list order wins, and an unmatched name is its own
        // family.
        if (name.rfind(spaced, 0) == 0 || compact.rfind(joined, 0) == 0) return spaced;
    }
    return name;
}

}  // namespace

// The default name starts with no known family, so the family is set by hand here, as
// boldSystemFont does too.
Font::Font() : Font(".SFUI-Regular", 17) { family_ = "System Font"; }

Font::Font(std::string name, double size) : name_(std::move(name)), family_(familyOf(name_)), size_(size) {}

Font Font::systemFont(double size) { return Font().withSize(size); }

Font Font::boldSystemFont(double size) {
    Font font(".SFUI-Bold", size);
    font.family_ = "System Font";
    return font;
}

Font Font::withSize(double size) const {
    Font font = *this;
    font.size_ = size;
    return font;
}

// 1.2 times the size, rounded up: 17 points gives ceil(20.4) = 21.
double Font::lineHeight() const { return std::ceil(size_ * 1.2); }

}  // namespace ui
