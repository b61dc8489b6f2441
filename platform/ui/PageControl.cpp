/*
 * Keeps the page count at zero or more and the current page clamped within it; the snapshot reads
 * one-based.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // The current page is clamped again, so 5 pages at page 4 cut to 3 pages leave page 2.
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) { current_ = std::clamp(page, 0, std::max(0, pages_ - 1)); }

std::optional<SnapshotText> PageControl::snapshotText() {
    return SnapshotText{"page", std::to_string(currentPage() + 1) + " of " + std::to_string(numberOfPages())};
}

}  // namespace ui
