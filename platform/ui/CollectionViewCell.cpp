#include "platform/ui/CollectionViewCell.h"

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

}  // namespace ui
