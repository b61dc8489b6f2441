#pragma once
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

// A stack of controllers; the top one's view fills the navigation controller's view. Pushing and
// popping give the old top viewWillDisappear and the new one viewWillAppear at once, the did
// callbacks on the main queue.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // What is presented over the navigation controller, else the top controller.
    std::shared_ptr<ViewController> visibleViewController() const;

    void viewDidLoad() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated);

    std::vector<std::shared_ptr<ViewController>> stack_;
};

}  // namespace ui
