/*
 * Keeps the stack's controllers as children and puts the top controller's view into this
 * controller's view. Every change of top goes through show(), which sends the will-appearance
 * callbacks at once and posts the did callbacks to the main run loop. Before the view loads,
 * changes only update the stack and the child list, and viewDidLoad() later shows whatever is on
 * top.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace ui {

// A null root leaves the stack empty, so topViewController() stays nullptr until something is
// pushed or set.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) stack_.push_back(std::move(root));
}

void NavigationController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto self = shared_from_this();
    for (const auto& controller : stack_) addChild(controller);
    // There is no outgoing controller here; if this controller is not yet appearing, show() only
    // adds the top view and sends no callbacks.
    if (auto top = topViewController()) show(nullptr, top, false);
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool animated) {
    if (!isViewLoaded()) return;
    // Appearance callbacks go out only while this controller is appearing or appeared; off screen,
    // the child views are swapped silently.
    const bool visible = appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
    if (from && visible) from->beginAppearanceTransition(false, animated);
    if (to) {
        auto v = to->view();
        v->setFrame(view()->bounds());
        v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        view()->addSubview(v);
        if (visible) to->beginAppearanceTransition(true, animated);
    }
    if (from) {
        // viewIfLoaded() avoids loading a view that was never shown, and the check keeps the
        // incoming view in place when both controllers share one view.
        if (auto old = from->viewIfLoaded(); old && old != (to ? to->viewIfLoaded() : nullptr)) old->removeFromSuperview();
    }
    if (!visible) return;
    // The posted block checks each state again, so a transition already ended or turned the other
    // way in between is left alone.
    foundation::RunLoop::main().post([from, to] {
        if (from && from->appearanceState() == AppearanceState::disappearing) from->endAppearanceTransition();
        if (to && to->appearanceState() == AppearanceState::appearing) to->endAppearanceTransition();
    });
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    auto oldTop = topViewController();
    // Controllers leaving the stack are detached now, except the old top, which is detached only
    // after show() has taken its view down.
    for (const auto& c : stack_) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end() && c != oldTop) c->removeFromParent();
    }
    stack_ = std::move(controllers);
    for (const auto& c : stack_) addChild(c);
    if (isViewLoaded()) {
        auto newTop = topViewController();
        // An unchanged top, for example when only lower entries are replaced, needs no view swap
        // or callbacks.
        if (newTop != oldTop) show(oldTop, newTop, animated);
        if (oldTop && std::find(stack_.begin(), stack_.end(), oldTop) == stack_.end()) oldTop->removeFromParent();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    if (!controller) return;
    auto old = topViewController();
    stack_.push_back(controller);
    addChild(controller);
    // Before the view loads, a push only records the child.
    if (!isViewLoaded()) return;
    show(old, controller, animated);
    // Sent only after the new view is in place and its appearance has begun.
    controller->didMoveToParent(shared_from_this());
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped: with fewer than two controllers this returns nullptr and nothing
    // changes.
    if (stack_.size() < 2) return nullptr;
    auto old = stack_.back();
    stack_.pop_back();
    if (isViewLoaded()) {
        show(old, topViewController(), animated);
        // Detached after show(), so its view comes off and its disappearance begins while it is
        // still a child.
        old->removeFromParent();
    }
    return old;
}

void NavigationController::popToRootViewController(bool animated) {
    if (stack_.size() < 2) return;
    // For example, [A, B, C] becomes [A]: setViewControllers() detaches B at once and detaches C
    // after show(C, A).
    std::vector<std::shared_ptr<ViewController>> root{stack_.front()};
    setViewControllers(root, animated);
}

}  // namespace ui
