#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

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

double Label::textWidth(const std::string& text, const Font& font, double kern) {
    const auto count = static_cast<double>(characterCount(text));
    return count * (font.pointSize() / 2 + kern);
}

Size Label::textSize(double maximumWidth, int lines) const {
    if (!attributed_ || attributed_->empty()) return {0, 0};
    double width = 0;
    for (const auto& run : attributed_->runs()) {
        width += textWidth(run.text, run.attributes.font.value_or(font_), run.attributes.kern.value_or(0));
    }
    int lineCount = 1;
    if (lines != 1 && maximumWidth > 0 && width > maximumWidth) {
        lineCount = static_cast<int>(std::ceil(width / maximumWidth));
        if (lines > 0) lineCount = std::min(lineCount, lines);
        width = maximumWidth;
    }
    return {std::ceil(width), font_.lineHeight() * lineCount};
}

// Through textRect, so a subclass that pads its text pads its natural size too.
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
