#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/GraphicsContext.h"

namespace ui {

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

std::optional<std::string> Label::text() const {
    if (!attributed_) return std::nullopt;
    return attributed_->string();
}

void Label::setText(std::optional<std::string> text) {
    replaceText(text ? std::optional<AttributedString>(AttributedString(*text)) : std::nullopt);
}

std::optional<AttributedString> Label::attributedText() const { return attributed_; }

void Label::setAttributedText(std::optional<AttributedString> text) { replaceText(std::move(text)); }

// A reading that changes at every tick keeps its width most of the time: only a change of size
// asks the superview to lay out again, and only a change of text to draw again.
void Label::replaceText(std::optional<AttributedString> text) {
    if (text == attributed_) return;
    const Size before = intrinsicContentSize();
    attributed_ = std::move(text);
    if (intrinsicContentSize() != before) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    invalidateIntrinsicContentSize();
}

namespace {

// The code point that starts at `text[i]`, and the bytes it takes (a malformed byte is one
// character of its own).
char32_t codePointAt(const std::string& text, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) length = 1;
    if (length == 1) return lead;
    char32_t point = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return point;
}

// Chinese, Japanese and Korean characters and the full-width forms are drawn a whole em wide.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// One line of text as its line breaks make it: the width of its characters and the height of its
// tallest font.
struct TextLine {
    double width = 0;
    double height = 0;
};

// Adds `text` in `font` to the lines so far, the last of which is open for the next run.
void measureLines(const std::string& text, const Font& font, double kern, std::vector<TextLine>& lines) {
    if (lines.empty()) lines.emplace_back();
    for (std::size_t i = 0, length = 1; i < text.size(); i += length) {
        const char32_t c = codePointAt(text, i, length);
        lines.back().height = std::max(lines.back().height, font.lineHeight());
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().width += (isWide(c) ? font.pointSize() : font.pointSize() / 2) + kern;
    }
}

}  // namespace

double Label::textWidth(const std::string& text, const Font& font, double kern) {
    std::vector<TextLine> lines;
    measureLines(text, font, kern, lines);
    double widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.width);
    return widest;
}

Size Label::textSize(double maximumWidth, int lines) const {
    if (!attributed_ || attributed_->empty()) return {0, 0};
    // Each line the text breaks into by itself, as wide as its characters and as tall as its
    // tallest font (a line after a final line break in the label's font).
    std::vector<TextLine> broken;
    for (const auto& run : attributed_->runs()) {
        measureLines(run.text, run.attributes.font.value_or(font_), run.attributes.kern.value_or(0), broken);
    }
    double width = 0;
    double height = 0;
    int lineCount = 0;
    for (const auto& line : broken) {
        int wrapped = 1;
        if (lines != 1 && maximumWidth > 0 && line.width > maximumWidth) {
            wrapped = static_cast<int>(std::ceil(line.width / maximumWidth));
            width = maximumWidth;
        } else {
            width = std::max(width, line.width);
        }
        if (lines > 0) wrapped = std::min(wrapped, lines - lineCount);
        lineCount += wrapped;
        height += wrapped * (line.height > 0 ? line.height : font_.lineHeight());
        if (lines > 0 && lineCount >= lines) break;
    }
    return {std::ceil(width), height};
}

Size Label::intrinsicContentSize() const {
    constexpr double unbounded = 1e9;  // points
    return textRect(Rect(0, 0, unbounded, unbounded), numberOfLines_).size;
}

Size Label::sizeThatFits(Size size) const { return textSize(size.width, numberOfLines_); }

Rect Label::textRect(const Rect& bounds, int numberOfLines) const {
    const Size needed = textSize(bounds.width(), numberOfLines);
    return {bounds.origin, Size{std::min(needed.width, bounds.width()), std::min(needed.height, bounds.height())}};
}

void Label::drawText(const Rect& rect) {
    auto* context = GraphicsContext::current();
    if (!context || !attributed_) return;
    const auto colour = attributed_->attributesAt(0).foregroundColor.value_or(textColor_);
    context->drawText(attributed_->string(), rect, colour.cgColor());
}

void Label::draw(const Rect&) { drawText(bounds()); }

std::optional<SnapshotText> Label::snapshotText() {
    auto shown = text();
    if (shown && shown->empty()) shown.reset();
    return SnapshotText{"label", std::move(shown)};
}

}  // namespace ui
