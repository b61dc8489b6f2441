#pragma once
#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

// One finger on the screen: the view it first touched (by hit testing) and where it is.
class Touch {
public:
    Touch(std::weak_ptr<Window> window, std::weak_ptr<View> view, Point locationInWindow, int tapCount)
        : window_(std::move(window)), view_(std::move(view)), location_(locationInWindow), tapCount_(tapCount) {}

    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // The location in `view`'s coordinates (window coordinates for nullptr).
    Point location(const View* view) const;
    Point locationInWindow() const { return location_; }
    void moveTo(Point locationInWindow) { location_ = locationInWindow; }
    int tapCount() const { return tapCount_; }

private:
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    Point location_;
    int tapCount_;
};

}  // namespace ui
