#pragma once
// A window: the root of a view tree on the screen, with a root view controller and the
// controllers presented over it. The window shows the views of the presentation chain from the
// last full-screen layer up (a full-screen presentation removes what lies below once it has
// appeared). Its safe-area insets are set by the host or a test.
//
// Tests touch the interface through the window: tap(), touchDown()/moveTouch()/touchUp(),
// cancelTouch(). Touches are hit-tested (hidden views, views with alpha below 0.01 and views that
// take no touches are passed over), go to the control under the finger and to the gesture
// recognisers of the hit view and its ancestors.
#include <memory>
#include <vector>

#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/View.h"

namespace ui {

class Control;
class GestureRecognizer;
class Touch;
class ViewController;

class Window : public View {
public:
    // The screen's bounds.
    Window();
    explicit Window(Rect frame);
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // On a visible window the controller's view loads and is shown at once; on one not yet
    // visible it loads when the window is made visible.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    // Becomes the application's key window and shows its root controller (its view loads if it
    // has not, viewWillAppear now, viewDidAppear on the main queue).
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    EdgeInsets safeAreaInsets() const override { return safeArea_; }
    // Every view in the window lays out again, reading its own insets.
    void setSafeAreaInsets(EdgeInsets insets);

    // The root controller and the chain of controllers presented over it.
    std::vector<std::shared_ptr<ViewController>> presentationChain() const;
    // The part of the chain a person sees: from the last full-screen layer up.
    std::vector<std::shared_ptr<ViewController>> visibleControllers() const;
    // The frame a controller presented with `style` gets.
    Rect frameForPresentation(ModalPresentationStyle style) const;
    void updatePresentedViews();
    void scheduleLayoutPass();

    // Touches (window coordinates). Each returns false when no view took the touch.
    bool tap(Point point, int count = 1);
    // A tap at the centre of `view`, which must be in this window.
    bool tap(const View& view, int count = 1);
    bool touchDown(Point point);
    void moveTouch(Point point);
    void touchUp();
    // The system cancels the touch (an incoming call).
    void cancelTouch();
    // A gesture took the touch over: the control under the finger gets touchCancel.
    void cancelControlTracking();

    // Tells every view and controller of the window that the appearance changed.
    void traitsChanged(const std::optional<TraitCollection>& previous);

private:
    void showRoot();

    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
    EdgeInsets safeArea_;
    std::vector<std::weak_ptr<View>> managed_;
    bool layoutScheduled_ = false;
    std::shared_ptr<Touch> touch_;
    std::shared_ptr<Control> control_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

}  // namespace ui
