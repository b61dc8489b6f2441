/*
 * Shows an optional attributed string and measures it through a small cache of TextLayouts, keyed
 * by width and line count. Changing the text or font clears that cache. The setters ask for layout
 * only when the intrinsic size may change, and for drawing when something visible changes. Every
 * size query and shownLines go through layout(). Drawing hands the plain string to the current
 * graphics context, in the first character's colour or textColor_.
 */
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
    // Setting an equal text, or nullopt again, does nothing at all.
    if (text == attributed_) return;
    const Size before = intrinsicContentSize();
    attributed_ = std::move(text);
    // Cached layouts belong to the old text and must go before any size is measured again.
    layouts_.clear();
    if (intrinsicContentSize() != before) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    layouts_.clear();
    invalidateIntrinsicContentSize();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts are stored as 0.
    numberOfLines_ = std::max(0, lines);
    invalidateIntrinsicContentSize();
}

double Label::textWidth(const std::string& text, const Font& font, double kern) {
    TextAttributes attributes;
    if (kern != 0) attributes.kern = kern;
    double widest = 0;
    // Measured with width 0 and 0 lines; the widest line gives the result.
    const TextLayout set(AttributedString(text, attributes), font, 0, 0);
    for (const auto& line : set.lines()) widest = std::max(widest, line.width);
    return widest;
}

const TextLayout& Label::layout(double maximumWidth, int lines) const {
    // Zero and negative widths share one cache entry, at width 0.
    const double width = maximumWidth > 0 ? maximumWidth : 0;
    for (const auto& known : layouts_) {
        if (known.width == width && known.lines == lines) return known.layout;
    }
    // A few widths at a time: the label's own, the unbounded one and the one a check asks for.
    constexpr std::size_t kKeptLayouts = 4;
    // The oldest entry goes first. Returned references stay valid only until the next miss or
    // change of text or font.
    if (layouts_.size() >= kKeptLayouts) layouts_.erase(layouts_.begin());
    const AttributedString empty;
    layouts_.push_back({width, lines, TextLayout(attributed_ ? *attributed_ : empty, font_, width, lines)});
    return layouts_.back().layout;
}

Size Label::textSize(double maximumWidth, int lines) const {
    // No text and empty text both measure 0 × 0 without building a layout.
    if (!attributed_ || attributed_->empty()) return {0, 0};
    return layout(maximumWidth, lines).size();
}

std::vector<std::string> Label::shownLines() const {
    std::vector<std::string> shown;
    if (!attributed_ || attributed_->empty()) return shown;
    for (const auto& line : layout(bounds().width(), numberOfLines_).lines()) shown.push_back(line.text);
    return shown;
}

Size Label::intrinsicContentSize() const {
    // So large that textRect's clamping never cuts the text, giving its natural size.
    constexpr double unbounded = 1e9;  // points
    return textRect(Rect(0, 0, unbounded, unbounded), numberOfLines_).size;
}

Size Label::sizeThatFits(Size size) const { return textSize(size.width, numberOfLines_); }

Rect Label::textRect(const Rect& bounds, int numberOfLines) const {
    const Size needed = textSize(bounds.width(), numberOfLines);
    // The text's size is clamped to the rectangle, but the origin stays that of `bounds`.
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
    // An empty string is reported as no text, so "" and nullopt give the same snapshot.
    if (shown && shown->empty()) shown.reset();
    return SnapshotText{"label", std::move(shown)};
}

}  // namespace ui
