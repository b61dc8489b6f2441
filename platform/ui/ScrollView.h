#pragma once
// A scroll view: its bounds' origin is the content offset. A person's swipe is simulated with
// drag(): the delegate hears it begin and end, may move the target, the offset goes to the target
// and, when the swipe had speed, deceleration ends `decelerationDuration` of virtual time later
// on the main queue (scrollViewDidEndDecelerating). As on the phone, a finger moves the content
// only within its scrollable range (clampedContentOffset): dragged past an end, the content
// comes back to that end; offsets set in code are taken as they are.
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace ui {

class GestureRecognizer;

class ScrollView : public View {
public:
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;
    static constexpr double decelerationDuration = 0.3;  // s
    static constexpr double scrollAnimationDuration = 0.3;  // s

    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: the offset is set at once, scrollViewDidEndScrollingAnimation follows later.
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets) { contentInset_ = insets; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // Whether a finger dragging the content up or down moves it, and lets it spring back, also
    // where the content fits (a list does so, to show that it is one).
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounces) { alwaysBounceVertical_ = bounces; }
    bool isDecelerating() const { return decelerating_; }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The pinch recogniser (zoom); screens may disable it.
    std::shared_ptr<GestureRecognizer> pinchGestureRecognizer();

    // A person dragging the content by `translation` (offset change) and letting go at `velocity`
    // (points per millisecond, as the platform reports it).
    void drag(Point translation, Point velocity);
    // `offset` brought into the range a finger can scroll: from minus the leading insets to the
    // content's size less the bounds' size plus the trailing insets; on an axis where the content
    // (with its insets) fits the bounds, the leading end.
    Point clampedContentOffset(Point offset);

protected:
    // Where scrolling that would stop at `proposed` actually stops (collection views ask their
    // layout).
    virtual Point targetContentOffset(Point proposed, Point velocity);
    // Before the offset moves to the bounds `newBounds`.
    virtual void contentOffsetWillChange(const Rect& newBounds);
    // Brings the content size up to date before it bounds scrolling (collection views ask their
    // layout).
    virtual void updateContentSize() {}

private:
    Size contentSize_;
    EdgeInsets contentInset_;
    double decelerationRate_ = decelerationRateNormal;
    bool scrollEnabled_ = true;
    bool alwaysBounceVertical_ = false;
    bool decelerating_ = false;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<GestureRecognizer> pinch_;
    foundation::RunLoop::TaskId pending_ = 0;
};

}  // namespace ui
