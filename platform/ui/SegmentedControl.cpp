/*
 * Keeps the segment titles in order and the selection as an index, with noSegment (-1) meaning
 * none. A tap is mapped to a segment by dividing the bounds into equal widths and goes through
 * selectSegment, which sends valueChanged only when the selection actually changes.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, Rect frame)
    : Control(frame), titles_(std::move(titles)) {}

std::optional<std::string> SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return std::nullopt;
    return titles_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_[static_cast<std::size_t>(index)] = title;
}

void SegmentedControl::insertSegment(const std::string& title, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, title);
    // Keeps the same title selected when a segment is inserted at or before it; noSegment is below
    // every index and stays.
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = noSegment;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : noSegment;
}

void SegmentedControl::selectSegment(int index) {
    // A disabled control, an index out of range or the segment already selected sends nothing.
    if (index < 0 || index >= numberOfSegments() || !isEnabled() || index == selected_) return;
    selected_ = index;
    sendActions(ControlEvents::valueChanged);
}

void SegmentedControl::handleTouchUpInside(const Touch& touch) {
    if (titles_.empty() || bounds().width() <= 0) return;
    const double x = touch.location(this).x - bounds().minX();
    // Example: width 300 with 3 segments gives 100 each, so x 250 gives 2.5 and then index 2.
    const int index = static_cast<int>(x / (bounds().width() / numberOfSegments()));
    // The clamp covers x exactly at the right edge (300 gives 3) and touches left of the bounds.
    selectSegment(std::clamp(index, 0, numberOfSegments() - 1));
}

std::optional<SnapshotText> SegmentedControl::snapshotText() {
    std::string shown;
    for (int i = 0; i < numberOfSegments(); ++i) {
        if (i > 0) shown += " | ";
        const std::string title = titleForSegment(i).value_or("");
        // The selected title is bracketed, as in "A | [B] | C".
        shown += i == selectedSegmentIndex() ? "[" + title + "]" : title;
    }
    return SnapshotText{"segments", std::move(shown)};
}

}  // namespace ui
