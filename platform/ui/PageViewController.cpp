/*
 * Holds the shown page as the first entry of pages_ and at most one incoming page during a swipe.
 * install() and uninstall() attach and detach a page as a child and as a view.
 * setViewControllers() and the swipe methods call them and send appearance callbacks by hand, only
 * while the pager is appearing or appeared. endSwipe() acts only after a beginSwipe() that
 * returned a page.
 */
#include "platform/ui/PageViewController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakFrom.h"

namespace ui {

PageViewController::PageViewController(TransitionStyle style, NavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

bool PageViewController::isOnScreen() const {
    return appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
}

void PageViewController::install(const std::shared_ptr<ViewController>& page) {
    addChild(page);
    auto v = page->view();
    v->setFrame(view()->bounds());
    v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    view()->addSubview(v);
    // The page learns it moved only once its view is inside the pager's view.
    page->didMoveToParent(shared_from_this());
}

void PageViewController::uninstall(const std::shared_ptr<ViewController>& page) {
    // willMoveToParent(nullptr) comes first, then the view and the parent link are removed.
    page->willMoveToParent(nullptr);
    if (auto v = page->viewIfLoaded()) v->removeFromSuperview();
    page->removeFromParent();
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, NavigationDirection,
                                            bool animated, std::function<void(bool)> completion) {
    auto self = shared_from_this();
    // A pending swipe is abandoned first, so its incoming page is removed and the delegate hears
    // completed false before the pages change.
    if (incoming_) endSwipe(false);
    const auto old = pages_;
    pages_ = std::move(pages);
    const bool onScreen = isOnScreen();
    for (const auto& page : old) {
        // A page that is also in the new list stays installed and gets no callbacks.
        if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) continue;
        if (onScreen) page->beginAppearanceTransition(false, animated);
        if (onScreen) page->endAppearanceTransition();
        uninstall(page);
    }
    for (const auto& page : pages_) {
        if (page->parent() == self) continue;
        install(page);
        if (onScreen) {
            page->beginAppearanceTransition(true, animated);
            // While the pager is only appearing, the new page is left in its appearing state.
            if (appearanceState() == AppearanceState::appeared) page->endAppearanceTransition();
        }
    }
    // The completion always gets true, and it runs on the main run loop after this call returns.
    if (completion) foundation::RunLoop::main().post([completion = std::move(completion)] { completion(true); });
}

std::shared_ptr<ViewController> PageViewController::beginSwipe(NavigationDirection direction) {
    // Only one swipe at a time, and none without a current page.
    if (incoming_ || pages_.empty()) return nullptr;
    auto source = dataSource();
    if (!source) return nullptr;
    auto self = foundation::sharedFrom(this);
    // Only the first entry counts as the current page.
    auto current = pages_.front();
    auto next = direction == NavigationDirection::forward ? source->viewControllerAfter(*self, *current)
                                                          : source->viewControllerBefore(*self, *current);
    if (!next) return nullptr;
    incoming_ = next;
    install(next);
    if (auto d = delegate()) d->willTransitionTo(*self, {next});
    if (isOnScreen()) {
        next->beginAppearanceTransition(true, true);
        current->beginAppearanceTransition(false, true);
    }
    return next;
}

void PageViewController::endSwipe(bool completed) {
    if (!incoming_) return;
    auto self = foundation::sharedFrom(this);
    // incoming_ is cleared first, so isSwiping() is false during the callbacks and a nested
    // endSwipe() does nothing.
    auto incoming = std::exchange(incoming_, nullptr);
    auto current = pages_.front();
    const bool onScreen = isOnScreen();
    if (completed) {
        if (onScreen) {
            current->endAppearanceTransition();
            incoming->endAppearanceTransition();
        }
        uninstall(current);
        pages_ = {incoming};
    } else {
        if (onScreen) {
            // The abandoned swipe turns both transitions around: the incoming page gets
            // disappearance and the current page appearance again, each begun and ended at once.
            incoming->beginAppearanceTransition(false, true);
            incoming->endAppearanceTransition();
            current->beginAppearanceTransition(true, true);
            current->endAppearanceTransition();
        }
        uninstall(incoming);
    }
    // finished is always true; previous is the page shown when the swipe began, whether or not it
    // stayed.
    if (auto d = delegate()) d->didFinishAnimating(*self, true, {current}, completed);
}

bool PageViewController::swipe(NavigationDirection direction) {
    if (!beginSwipe(direction)) return false;
    // Both pages' will and did callbacks happen inside this one call.
    endSwipe(true);
    return true;
}

}  // namespace ui
