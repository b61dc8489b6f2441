/*
 * Keeps the label's text away from its edges by a stored set of insets. Each setter stores one or
 * all of them and invalidates the intrinsic content size so that layout asks for a new size.
 * textRect measures the text in the shrunk bounds and grows the result back by the insets, and
 * drawText draws into the shrunk rectangle, so measuring and drawing agree.
 */
#include "vantelo/main/EdgeInsetLabel.h"

namespace vantelo {

void EdgeInsetLabel::setTextInsets(ui::EdgeInsets insets) {
    insets_ = insets;
    invalidateIntrinsicContentSize();
}

void EdgeInsetLabel::setTopTextInset(double inset) {
    insets_.top = inset;
    invalidateIntrinsicContentSize();
}

void EdgeInsetLabel::setLeftTextInset(double inset) {
    insets_.left = inset;
    invalidateIntrinsicContentSize();
}

void EdgeInsetLabel::setBottomTextInset(double inset) {
    insets_.bottom = inset;
    invalidateIntrinsicContentSize();
}

void EdgeInsetLabel::setRightTextInset(double inset) {
    insets_.right = inset;
    invalidateIntrinsicContentSize();
}

// Example: with insets of 4 all round and an inner text rectangle of 50 × 20 at (4, 4), the result
// is 58 × 28 at (0, 0), so the label's fitted size includes its margins.
ui::Rect EdgeInsetLabel::textRect(const ui::Rect& bounds, int numberOfLines) const {
    const ui::Rect inner = ui::Label::textRect(bounds.inset(insets_), numberOfLines);
    return {inner.origin.x - insets_.left, inner.origin.y - insets_.top,
            inner.size.width + insets_.left + insets_.right, inner.size.height + insets_.top + insets_.bottom};
}

void EdgeInsetLabel::drawText(const ui::Rect& rect) { ui::Label::drawText(rect.inset(insets_)); }

}  // namespace vantelo
