/*
 * Manages a root view controller and the controllers presented over it, and routes test touches
 * into its view tree. The root's view is loaded and inserted behind everything else only once the
 * window is visible. The presentation chain follows each controller's presented link from the
 * root. updatePresentedViews keeps the window's direct subviews in step with the visible part of
 * that chain, and managed_ remembers which views the window placed. One touch at a time is stored
 * in touch_, control_ and recognizers_: touchDown fills them, moves are forwarded, and touchUp or
 * cancelTouch deliver the touch and clear all three.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::Window() : Window(Screen::main().bounds()) {}

// A window as large as the screen has the screen's safe area; a smaller one, none until it is set.
Window::Window(Rect frame) : View(frame) {
    // Only a frame exactly equal to the screen's bounds copies the screen's insets.
    if (frame == Screen::main().bounds()) safeArea_ = Screen::main().safeAreaInsets();
}

Window::~Window() = default;

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    // Setting the same controller again does nothing, so its view is neither removed nor shown
    // twice.
    if (controller == root_) return;
    if (root_) {
        // The old root gets its will and did disappear callbacks inside this call, unanimated.
        if (root_->appearanceState() != AppearanceState::disappeared) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        // The old view is removed only if it is still a direct subview of this window.
        if (auto old = root_->viewIfLoaded(); old && old->superview().get() == this) old->removeFromSuperview();
    }
    root_ = controller;
    // The old weak entries are dropped; showRoot records the new root's view.
    managed_.clear();
    // As on the phone, a window that is not shown yet leaves the root's view unloaded: the
    // launch hands the main storyboard's first screen to the window before the delegate finishes
    // launching, and that screen loads only once the window is made visible, afterwards.
    if (root_ && visible_) showRoot();
}

void Window::makeKeyAndVisible() {
    auto self = foundation::sharedFrom(this);
    Application::shared().setKeyWindow(self);
    setHidden(false);
    // A second call only sets the key window and unhides; the root is shown only on the first.
    if (!visible_) {
        visible_ = true;
        if (root_) showRoot();
    }
}

void Window::showRoot() {
    auto rootView = root_->view();
    // Index 0 keeps the root's view behind any presented views.
    if (rootView->superview().get() != this) {
        rootView->setFrame(bounds());
        rootView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        insertSubview(rootView, 0);
        managed_.push_back(rootView);
    }
    // A root that is already appearing or appeared gets no second viewWillAppear.
    if (root_->appearanceState() != AppearanceState::disappeared) return;
    root_->beginAppearanceTransition(true, false);
    // Layout runs after viewWillAppear and before viewDidAppear, so the view has its frames when
    // it appears.
    layoutIfNeeded();
    std::weak_ptr<ViewController> weak = root_;
    // A weak reference does not keep a replaced root alive. The state check skips the end if the
    // root disappeared before the main queue ran.
    foundation::RunLoop::main().post([weak] {
        if (auto root = weak.lock(); root && root->appearanceState() == AppearanceState::appearing) {
            root->endAppearanceTransition();
        }
    });
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setSafeAreaInsets(EdgeInsets insets) {
    safeArea_ = insets;
    // A sheet hangs below the safe area's top: the presented screens take their places again.
    for (const auto& controller : presentationChain()) {
        // Only presented controllers whose views sit directly in the window are moved to their new
        // frames.
        if (controller == root_) continue;
        if (auto v = controller->viewIfLoaded(); v && v->superview().get() == this) {
            v->setFrame(frameForPresentation(controller->effectivePresentationStyle()));
        }
    }
    // Each view reads its own insets when it lays out: every one of them lays out again.
    const std::function<void(View&)> layOutAgain = [&](View& view) {
        view.setNeedsLayout();
        for (const auto& child : view.subviews()) layOutAgain(*child);
    };
    layOutAgain(*this);
}

std::vector<std::shared_ptr<ViewController>> Window::presentationChain() const {
    std::vector<std::shared_ptr<ViewController>> chain;
    // Without a root the chain is empty.
    for (auto c = root_; c; c = c->presented_) chain.push_back(c);
    return chain;
}

std::vector<std::shared_ptr<ViewController>> Window::visibleControllers() const {
    auto chain = presentationChain();
    std::size_t first = 0;
    // For example, take the chain root, A, B, where A covers its presenter and has finished being
    // presented and B does not cover. Then first is 1 and A and B are returned. While A is still
    // being presented, first stays 0 and the root stays visible.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (coversPresenter(chain[i]->effectivePresentationStyle()) && !chain[i]->isBeingPresented()) first = i;
    }
    return {chain.begin() + static_cast<std::ptrdiff_t>(first), chain.end()};
}

Rect Window::frameForPresentation(ModalPresentationStyle style) const {
    switch (style) {
    case ModalPresentationStyle::automatic:
    case ModalPresentationStyle::pageSheet:
    case ModalPresentationStyle::formSheet:
    case ModalPresentationStyle::popover: {
        // For example, a safe-area top of 47 and a height of 844 give y 57 and height 787.
        const double top = safeArea_.top + 10;
        return {0, top, bounds().width(), bounds().height() - top};
    }
    default:
        return bounds();
    }
}

void Window::updatePresentedViews() {
    std::vector<std::shared_ptr<View>> wanted;
    for (const auto& controller : visibleControllers()) {
        if (auto v = controller->viewIfLoaded()) wanted.push_back(v);
    }
    // Only views this window placed and that are still its direct subviews are removed, and only
    // if they are no longer wanted.
    for (const auto& weak : managed_) {
        auto v = weak.lock();
        if (v && v->superview().get() == this && std::find(wanted.begin(), wanted.end(), v) == wanted.end()) {
            v->removeFromSuperview();
        }
    }
    managed_.clear();
    for (const auto& v : wanted) {
        addSubview(v);  // appends, or moves to the front in chain order
        managed_.push_back(v);
    }
}

void Window::scheduleLayoutPass() {
    // Calls made before the queued pass runs are merged into one pass. Calls made during that pass
    // are ignored, because the flag is cleared only afterwards.
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    foundation::RunLoop::main().post([weak = foundation::weakFrom(this)] {
        auto window = weak.lock();
        if (!window) return;
        window->layoutIfNeeded();
        window->displayIfNeeded();
        window->layoutScheduled_ = false;
    });
}

// Touches ---------------------------------------------------------------------------------------

bool Window::touchDown(Point point) {
    // A new touch first ends the old one, which is delivered as a touch up.
    if (touch_) touchUp();
    // Layout first, so that the hit test uses current frames.
    layoutIfNeeded();
    auto hit = hitTest(point);
    if (!hit) return false;
    auto self = foundation::sharedFrom(this);
    touch_ = std::make_shared<Touch>(self, hit, point, 1);
    control_.reset();
    // The nearest Control at or above the hit view takes the touch.
    for (auto v = hit; v; v = v->superview()) {
        if (auto c = std::dynamic_pointer_cast<Control>(v)) {
            control_ = c;
            break;
        }
    }
    recognizers_.clear();
    // Recognizers are gathered from the hit view outward, innermost first; a delegate can exclude
    // one for this touch.
    for (auto v = hit; v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceive(*r, *touch_)) continue;
            recognizers_.push_back(r);
        }
    }
    for (const auto& r : recognizers_) {
        // A control under the finger handles its own single tap.
        auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(r);
        // Recognizers on the control itself and multi-tap recognizers are never blocked.
        r->blockedByControl_ = control_ && control_->isEnabled() && tap && tap->numberOfTapsRequired() == 1 &&
                               r->view() != control_;
        r->recognizedDuringTouch_ = false;
        r->touchBegan(*touch_);
    }
    if (control_) control_->touchBegan(*touch_);
    return true;
}

void Window::moveTouch(Point point) {
    if (!touch_) return;
    touch_->moveTo(point);
    // A copy, so that a callback that changes recognizers_ does not break the loop.
    const auto recognizers = recognizers_;
    for (const auto& r : recognizers) r->touchMoved(*touch_);
    if (control_) control_->touchMoved(*touch_);
}

void Window::touchUp() {
    if (!touch_) return;
    auto touch = touch_;
    const auto recognizers = recognizers_;
    bool cancelControl = false;
    for (const auto& r : recognizers) {
        r->touchEnded(*touch);
        // A single recognizer that recognized during this touch and cancels touches in its view
        // turns the control's touch end into a cancel.
        if (r->recognizedDuringTouch_ && r->cancelsTouchesInView()) cancelControl = true;
        r->recognizedDuringTouch_ = false;
    }
    if (auto control = control_) {
        if (cancelControl) control->touchCancelled(*touch);
        else control->touchEnded(*touch);
    }
    control_.reset();
    recognizers_.clear();
    touch_.reset();
}

void Window::cancelTouch() {
    if (!touch_) return;
    auto touch = touch_;
    const auto recognizers = recognizers_;
    for (const auto& r : recognizers) r->touchCancelled(*touch);
    if (auto control = control_) control->touchCancelled(*touch);
    control_.reset();
    recognizers_.clear();
    touch_.reset();
}

void Window::cancelControlTracking() {
    // Only the control is dropped; the recognizers keep receiving the touch.
    if (control_ && touch_) control_->touchCancelled(*touch_);
    control_.reset();
}

bool Window::tap(Point point, int count) {
    // Each tap is a full down and up. The first miss returns false, and a count of 0 returns true
    // without touching.
    for (int i = 0; i < count; ++i) {
        if (!touchDown(point)) return false;
        touchUp();
    }
    return true;
}

bool Window::tap(const View& view, int count) {
    if (view.window().get() != this) {
        reportProgrammingError("tap on a view that is not in this window");
        return false;
    }
    layoutIfNeeded();
    const Rect b = view.bounds();
    // The centre of the view's bounds is converted to window coordinates, after the layout above
    // has settled the frames.
    return tap(view.convert(b.center(), nullptr), count);
}

// Appearance ------------------------------------------------------------------------------------

void Window::traitsChanged(const std::optional<TraitCollection>& previous) {
    // Views in the window's tree are told first.
    propagateTraitChange(previous);
    std::function<void(const std::shared_ptr<ViewController>&)> visit = [&](const std::shared_ptr<ViewController>& c) {
        c->traitCollectionDidChange(previous);
        // A loaded view attached to nothing is not reached through the window, so it is told
        // directly.
        if (auto v = c->viewIfLoaded(); v && !v->window() && !v->superview()) v->propagateTraitChange(previous);
        // The children are copied so that a callback that changes them does not break the loop.
        const auto children = c->children();
        for (const auto& child : children) visit(child);
    };
    // Every layer of the chain is visited, including controllers whose views were removed from the
    // window.
    for (const auto& controller : presentationChain()) visit(controller);
}

}  // namespace ui
