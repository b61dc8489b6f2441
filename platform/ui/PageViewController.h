#pragma once
// Pages, one shown at a time. The pager keeps no pages aside: every turn asks the data source for
// a fresh page.
//
// A swipe (tests: swipe(), or beginSwipe() then endSwipe(completed)) asks the data source for the
// neighbour; if there is one it becomes a child and its view is added. While the pager is on
// screen, the incoming page gets viewWillAppear and the current one viewWillDisappear when the
// swipe begins; a completed swipe ends both (did callbacks) and removes the old page; an abandoned
// one sends the incoming page viewWillDisappear/viewDidDisappear and the current one
// viewWillAppear/viewDidAppear, and removes the incoming page. The delegate hears
// willTransitionTo and didFinishAnimating(finished, previous, completed).
//
// setViewControllers() replaces the page at once (appearance callbacks likewise) and calls its
// completion on the main queue.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {

class PageViewController : public ViewController {
public:
    enum class TransitionStyle { pageCurl, scroll };
    enum class NavigationOrientation { horizontal, vertical };
    enum class NavigationDirection { forward, reverse };

    explicit PageViewController(TransitionStyle style = TransitionStyle::scroll,
                                NavigationOrientation orientation = NavigationOrientation::horizontal);

    TransitionStyle transitionStyle() const { return style_; }
    NavigationOrientation navigationOrientation() const { return orientation_; }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The page shown (one at a time).
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, NavigationDirection direction,
                            bool animated, std::function<void(bool)> completion = {});

    // A person swiping towards `direction` (forward: the next page). False when there is no page
    // that way.
    bool swipe(NavigationDirection direction);
    // The incoming page, or nullptr when there is none (no swipe starts).
    std::shared_ptr<ViewController> beginSwipe(NavigationDirection direction);
    void endSwipe(bool completed);
    bool isSwiping() const { return incoming_ != nullptr; }

    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

private:
    bool isOnScreen() const;
    void install(const std::shared_ptr<ViewController>& page);
    void uninstall(const std::shared_ptr<ViewController>& page);

    TransitionStyle style_;
    NavigationOrientation orientation_;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    std::shared_ptr<ViewController> incoming_;
};

}  // namespace ui
