/*
 * Keeps the blur effect it is given and creates one content view on demand that fills the bounds
 * and resizes with them.
 */
#include "platform/ui/VisualEffectView.h"

namespace ui {

VisualEffectView::VisualEffectView(BlurEffect effect, Rect frame) : View(frame), effect_(effect) {}

std::shared_ptr<View> VisualEffectView::contentView() {
    if (!content_) {
        content_ = std::make_shared<View>(bounds());
        content_->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        addSubview(content_);
    }
    return content_;
}

}  // namespace ui
