#pragma once
// Text with attributes per run, as the platform's attributed strings: the kern (letter spacing in
// points, an integer where the application sets it), the foreground colour, the font and an
// inline image. Lengths and indices count UTF-16 code units, as on the platform.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Image;

struct TextAttachment {
    std::shared_ptr<const Image> image;
    Rect bounds;

    bool operator==(const TextAttachment&) const = default;
};

struct TextAttributes {
    std::optional<double> kern;  // points
    std::optional<Color> foregroundColor;
    std::optional<Font> font;
    std::optional<TextAttachment> attachment;

    bool empty() const { return !kern && !foregroundColor && !font && !attachment; }
    bool operator==(const TextAttributes&) const = default;
};

class AttributedString {
public:
    struct Run {
        std::string text;  // UTF-8
        TextAttributes attributes;

        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});
    // A one-character string holding an inline image.
    static AttributedString withAttachment(TextAttachment attachment);

    // The plain text (UTF-8).
    std::string string() const;
    // UTF-16 code units.
    std::size_t length() const;
    bool empty() const { return length() == 0; }
    // Attributes of the character at `index` (UTF-16); empty attributes past the end.
    TextAttributes attributesAt(std::size_t index) const;
    const std::vector<Run>& runs() const { return runs_; }

    void append(const AttributedString& other);
    // Sets (or, with nullopt, removes) the kern over the whole text.
    void setKern(std::optional<double> kern);

    bool operator==(const AttributedString&) const = default;

private:
    std::vector<Run> runs_;
};

// UTF-16 length of a UTF-8 text (malformed bytes count one unit each).
std::size_t utf16Length(const std::string& text);
// Number of characters (code points) of a UTF-8 text.
std::size_t characterCount(const std::string& text);

}  // namespace ui
