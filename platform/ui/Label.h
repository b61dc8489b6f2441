#pragma once
// A label. Its text and attributed text are one value seen two ways, as on the platform: setting
// the text replaces the attributed text with the text in the label's font and colour (so a kern
// set earlier is gone), and setting the attributed text sets the text to its characters.
//
// The text is set as a phone sets it (TextLayout): broken into lines where Unicode allows, at the
// width it is given, with each glyph as wide as in the interface font (FontFaces). Its size, the
// place textRect gives it, the layout check and the lines a snapshot shows all come from that one
// setting. A label of one line does not wrap: it is cut at its edge.
//
// Labels take no touches unless a screen enables user interaction, as on the platform.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

enum class TextAlignment { left, center, right, justified, natural };
enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

class Label : public View {
public:
    explicit Label(Rect frame = {});

    std::optional<std::string> text() const;
    void setText(std::optional<std::string> text);
    // None when the label has no text. Text set with setText has no attributes of its own: it
    // shows in the label's font and colour.
    std::optional<AttributedString> attributedText() const;
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    // 0 means as many as needed.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    // Where the text goes inside `bounds`: the size the text needs, at most the bounds' size.
    virtual Rect textRect(const Rect& bounds, int numberOfLines) const;
    // Draws the text into `rect`, vertically centred (records it in the graphics context).
    virtual void drawText(const Rect& rect);
    void draw(const Rect& rect) override;

    // Width in points of the widest line of `text` with `kern` after each character.
    static double textWidth(const std::string& text, const Font& font, double kern);
    // The lines the text shows in the label's bounds, as it breaks them (at most numberOfLines).
    std::vector<std::string> shownLines() const;

    std::optional<SnapshotText> snapshotText() override;

private:
    Size textSize(double maximumWidth, int lines) const;
    const TextLayout& layout(double maximumWidth, int lines) const;
    void replaceText(std::optional<AttributedString> text);

    std::optional<AttributedString> attributed_;
    Font font_;
    Color textColor_ = Color::labelColor();
    TextAlignment alignment_ = TextAlignment::natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
    // The text set at the widths asked for last; dropped when the text or the font changes.
    struct KnownLayout {
        double width;
        int lines;
        TextLayout layout;
    };
    mutable std::vector<KnownLayout> layouts_;
};

}  // namespace ui
