/*
 * Keeps an ordered list of arranged views, each also a subview, and requests layout on every
 * change; layoutSubviews then places the visible ones end to end. Removing a subview also drops it
 * from the arranged list through willRemoveSubview.
 */
#include "platform/ui/StackView.h"

#include <algorithm>
#include <utility>

namespace ui {

StackView::StackView(Rect frame) : View(frame) {}

void StackView::setAxis(Axis axis) {
    axis_ = axis;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing) {
    spacing_ = spacing;
    setNeedsLayout();
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) { insertArrangedSubview(std::move(view), arranged_.size()); }

void StackView::insertArrangedSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view) return;
    // Removing it first turns adding a view that is already arranged into a move, never a
    // duplicate.
    arranged_.erase(std::remove(arranged_.begin(), arranged_.end(), view), arranged_.end());
    // Example: inserting A into [A, B, C] at 3 first leaves [B, C], so the index becomes 2, the
    // end.
    index = std::min(index, arranged_.size());
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), view);
    addSubview(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const View& view) {
    arranged_.erase(std::remove_if(arranged_.begin(), arranged_.end(), [&](const auto& v) { return v.get() == &view; }),
                    arranged_.end());
    setNeedsLayout();
}

void StackView::willRemoveSubview(View& subview) {
    View::willRemoveSubview(subview);
    removeArrangedSubview(subview);
}

void StackView::layoutSubviews() {
    View::layoutSubviews();
    double position = 0;
    const bool vertical = axis_ == Axis::vertical;
    for (const auto& view : arranged_) {
        if (view->isHidden()) continue;
        const Size intrinsic = view->intrinsicContentSize();
        const Rect current = view->frame();
        double length = vertical ? intrinsic.height : intrinsic.width;
        // A negative intrinsic length falls back to the view's current length along the axis.
        if (length < 0) length = vertical ? current.height() : current.width();
        if (vertical) view->setFrame({0, position, bounds().width(), length});
        else view->setFrame({position, 0, length, bounds().height()});
        // Example: vertical, lengths 44 and 30, spacing 8 place the views at y 0 and y 52.
        position += length + spacing_;
    }
}

}  // namespace ui
