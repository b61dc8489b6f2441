#pragma once
#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {

class View;

// Where a popover (an action sheet or share sheet on a pad) points.
class PopoverPresentationController {
public:
    std::shared_ptr<View> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<View>& view) { sourceView_ = view; }
    Rect sourceRect() const { return sourceRect_; }
    void setSourceRect(const Rect& rect) { sourceRect_ = rect; }

private:
    std::weak_ptr<View> sourceView_;
    Rect sourceRect_;
};

}  // namespace ui
