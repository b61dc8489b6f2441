/*
 * Implements the scroll view's offset changes and simulated swipes. setContentOffset moves the
 * bounds' origin and tells the delegate; drag clamps the released offset, lets the subclass and
 * the delegate choose a target, and schedules the end of deceleration on the main run loop. Only
 * the deceleration's task id is kept in pending_, so a new drag or the destructor can cancel it;
 * the end of an animated offset change is not kept and cannot be cancelled.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

ScrollView::ScrollView(Rect frame) : View(frame) {}

ScrollView::~ScrollView() {
    // Removes a deceleration end still scheduled; its callback would otherwise find the weak
    // reference expired and do nothing.
    if (pending_ != 0) foundation::RunLoop::main().cancel(pending_);
}

void ScrollView::setContentOffset(Point offset) {
    // Returning early means scrollViewDidScroll is heard only when the offset really moves.
    if (offset == contentOffset()) return;
    const Rect newBounds(offset, bounds().size);
    // Subclasses see the new bounds before they are applied.
    contentOffsetWillChange(newBounds);
    setBounds(newBounds);
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    setContentOffset(offset);
    if (!animated) return;
    foundation::RunLoop& loop = foundation::RunLoop::main();
    AnimationRecorder::shared().noteRunningUntil(loop.now() + foundation::secondsToNanoseconds(scrollAnimationDuration));
    loop.schedule(loop.now() + foundation::secondsToNanoseconds(scrollAnimationDuration),
                  [weak = foundation::weakFrom(this)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

std::shared_ptr<GestureRecognizer> ScrollView::pinchGestureRecognizer() {
    if (!pinch_) pinch_ = std::make_shared<GestureRecognizer>();
    return pinch_;
}

Point ScrollView::targetContentOffset(Point proposed, Point) { return proposed; }

void ScrollView::contentOffsetWillChange(const Rect&) {}

// Example: content 1000 tall, bounds 600, insets top 20 and bottom 10 give y from -20 to 410, so y
// 500 becomes 410; with content 300 tall the upper end max(-20, -290) is -20, so every y becomes
// -20.
Point ScrollView::clampedContentOffset(Point offset) {
    updateContentSize();
    const Size size = bounds().size;
    const double left = -contentInset_.left;
    const double top = -contentInset_.top;
    return {std::clamp(offset.x, left, std::max(left, contentSize_.width - size.width + contentInset_.right)),
            std::clamp(offset.y, top, std::max(top, contentSize_.height - size.height + contentInset_.bottom))};
}

void ScrollView::drag(Point translation, Point velocity) {
    if (!scrollEnabled_) return;
    // Keeps the view alive while the delegate callbacks below run, even if one of them drops the
    // last other owner.
    auto self = foundation::sharedFrom(this);
    // A drag during deceleration stops the earlier swipe's end from being reported.
    if (pending_ != 0) foundation::RunLoop::main().cancel(pending_);
    pending_ = 0;
    decelerating_ = false;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    const Point start = contentOffset();
    // Beyond an end the content would only stretch and spring back: it is let go at that end.
    const Point released = clampedContentOffset({start.x + translation.x, start.y + translation.y});
    setContentOffset(released);
    Point target = clampedContentOffset(targetContentOffset(released, velocity));
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    // Clamped again because the delegate may have moved the target out of range.
    target = clampedContentOffset(target);
    // Example: zero velocity with the target still equal to the released offset ends the drag
    // here, with no deceleration.
    const bool decelerate = velocity.x != 0 || velocity.y != 0 || target != released;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    // The offset jumps to the target at once; only the end notification waits.
    setContentOffset(target);
    std::weak_ptr<ScrollView> weak = self;
    foundation::RunLoop& loop = foundation::RunLoop::main();
    AnimationRecorder::shared().noteRunningUntil(loop.now() + foundation::secondsToNanoseconds(decelerationDuration));
    pending_ = loop.schedule(loop.now() + foundation::secondsToNanoseconds(decelerationDuration), [weak] {
        auto view = weak.lock();
        if (!view) return;
        // Cleared so the destructor or the next drag does not cancel a task that has already run.
        view->pending_ = 0;
        view->decelerating_ = false;
        if (auto d = view->delegate()) d->scrollViewDidEndDecelerating(*view);
    });
}

}  // namespace ui
