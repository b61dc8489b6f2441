#pragma once
// A text set in lines as a phone sets it. Line breaks (a line feed, a carriage return, a line or
// paragraph separator) start a new line; within a paragraph lines break only where Unicode's
// line-breaking rules allow (ICU's line break iterator: between words, after a hyphen, between
// two Chinese characters, never before a full stop), each line taking as many words as fit the
// width. Spaces at the end of a line hang past the edge and count for nothing. A word wider than
// the line by itself is broken between characters, as a phone does. Widths come from FontFaces,
// plus the kern after each character; a line is as tall as the Font::lineHeight() of the largest
// font on it (an empty last line in the text's own font).
//
// With at most one line the text is not wrapped: its first paragraph is the line, as wide as it
// is. A label then cuts it at its edge.
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct TextLine {
    std::string text;  // UTF-8, without the spaces that hang at its end or the line break
    double width = 0;  // points, without the hanging spaces
    double height = 0;  // points
};

class TextLayout {
public:
    // `font` is the font of the characters whose attributes name none. A width of 0 or less is
    // unbounded; `maximumLines` 0 is as many as needed.
    TextLayout(const AttributedString& text, const Font& font, double width, int maximumLines);

    const std::vector<TextLine>& lines() const { return lines_; }
    // The widest line (rounded up to a whole point) and the lines' heights together; nothing for
    // an empty text.
    Size size() const;

private:
    std::vector<TextLine> lines_;
};

}  // namespace ui
