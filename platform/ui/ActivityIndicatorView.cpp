/*
 * A spinner with no drawing: the animating flag controls only visibility. The constructor sizes
 * the frame from the style and starts hidden. `startAnimating` shows the view, `stopAnimating`
 * hides it when `hidesWhenStopped` is set, and the snapshot reports the state.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
    // Only the two white styles set a colour; the others leave it empty.
    if (style == Style::white || style == Style::whiteLarge) color_ = Color::whiteColor();
    const Size size = intrinsicContentSize();
    setFrame({0, 0, size.width, size.height});
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the view stays visible; the new setting applies at the next
    // `stopAnimating`.
    if (!animating_) setHidden(hides);
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    const bool large = style_ == Style::large || style_ == Style::whiteLarge;
    return large ? Size{37, 37} : Size{20, 20};
}

std::optional<SnapshotText> ActivityIndicatorView::snapshotText() {
    return SnapshotText{"spinner", isAnimating() ? "spinning" : "stopped"};
}

}  // namespace ui
