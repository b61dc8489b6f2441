#pragma once
// A gesture recogniser attached to a view. Tests fire gestures through the window (Window::tap,
// touchDown/touchUp): the touch goes to the hit-tested view, and every enabled recogniser of that
// view and its ancestors whose delegate accepts the touch takes part. A recognised gesture calls
// its targets; targets are held weakly and skipped once gone.
//
// As on the platform, a single-tap recogniser of an ancestor does not take a tap that an enabled
// control under the finger handles itself, and a recogniser with `cancelsTouchesInView` cancels
// the control's touch when it recognises.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Touch.h"

namespace ui {

class View;

enum class GestureRecognizerState { possible, began, changed, ended, cancelled, failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addAction(Action action) { targets_.push_back({{}, false, std::move(action)}); }
    // Calls `target->*action` while the target lives.
    template <typename T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(GestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        targets_.push_back({weak, true, [weak, action](GestureRecognizer& r) {
                                if (auto t = weak.lock()) (t.get()->*action)(r);
                            }});
    }
    template <typename T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)()) {
        std::weak_ptr<T> weak = target;
        targets_.push_back({weak, true, [weak, action](GestureRecognizer&) {
                                if (auto t = weak.lock()) (t.get()->*action)();
                            }});
    }

    GestureRecognizerState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Where the touch is, in `view`'s coordinates (window coordinates for nullptr).
    Point location(const View* view) const;
    std::size_t numberOfTouches() const { return touch_ ? 1 : 0; }

    // Touch handling, driven by the window.
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);
    // Back to `possible` (the platform does this after a gesture ends or fails).
    virtual void reset();

protected:
    // Moves to `state`, asking the delegate before beginning (or recognising a discrete gesture),
    // and calls the targets for began, changed, ended and cancelled.
    void transitionTo(GestureRecognizerState state);
    virtual bool isDiscrete() const { return true; }

private:
    friend class View;
    friend class Window;

    struct Target {
        std::weak_ptr<void> owner;
        bool weakOwner;
        Action action;
    };
    void sendActions();

    std::vector<Target> targets_;
    GestureRecognizerState state_ = GestureRecognizerState::possible;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::shared_ptr<Touch> touch_;
    // Set by the window when the touch is on a control that handles the tap itself.
    bool blockedByControl_ = false;
    // Set when the gesture began or was recognised during the current touch.
    bool recognizedDuringTouch_ = false;
};

}  // namespace ui
