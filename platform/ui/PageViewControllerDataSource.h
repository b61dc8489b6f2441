#pragma once
#include <memory>

namespace ui {

class PageViewController;
class ViewController;

// Gives the page before or after a page; nullptr at the ends. Held weakly by the pager.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& page) = 0;
    virtual std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& page) = 0;
};

}  // namespace ui
