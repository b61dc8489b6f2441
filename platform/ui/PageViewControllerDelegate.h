#pragma once
#include <memory>
#include <vector>

namespace ui {

class PageViewController;
class ViewController;

// Held weakly by the pager.
class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void willTransitionTo(PageViewController&, const std::vector<std::shared_ptr<ViewController>>&) {}
    // After a swipe: `completed` is false when the person let the page go back.
    virtual void didFinishAnimating(PageViewController&, bool /*finished*/,
                                    const std::vector<std::shared_ptr<ViewController>>& /*previousViewControllers*/,
                                    bool /*completed*/) {}
};

}  // namespace ui
