#pragma once
#include "platform/ui/Control.h"

namespace ui {

// The page dots. The current page stays within 0 … numberOfPages − 1.
class PageControl : public Control {
public:
    using Control::Control;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);

    std::optional<SnapshotText> snapshotText() override;

private:
    int pages_ = 0;
    int current_ = 0;
};

}  // namespace ui
