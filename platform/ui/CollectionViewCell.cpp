#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/TextSnapshot.h"

namespace ui {

CollectionViewCell::CollectionViewCell(Rect frame) : View(frame) {}

std::shared_ptr<View> CollectionViewCell::contentView() {
    if (!content_) {
        content_ = std::make_shared<View>(bounds());
        content_->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        insertSubview(content_, 0);
    }
    return content_;
}

std::optional<SnapshotText> CollectionViewCell::snapshotText() {
    // Texts of several lines join the one line too, so that a card reads as one.
    std::string shown;
    for (const auto& text : shownTexts(*this)) {
        if (!shown.empty()) shown += ' ';
        for (char c : text) shown += c == '\n' ? ' ' : c;
    }
    if (shown.empty()) return SnapshotText{"card", std::nullopt};
    if (isSelected()) shown += " (selected)";
    return SnapshotText{"card", std::move(shown)};
}

}  // namespace ui
