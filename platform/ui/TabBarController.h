/*
 * A container controller that keeps its tab controllers in tabs_ and the index of the selected one
 * in selected_. setViewControllers and setSelectedIndex change these, and the private show(from,
 * to) receives the outgoing and incoming child.
 */
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

// Tabs of controllers; the selected one's view fills the tab bar controller's view.
class TabBarController : public ViewController {
public:
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    std::size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;

    void viewDidLoad() override;
    // Returns false, so the base class does not forward appearance calls to the children on its
    // own.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to);

    std::vector<std::shared_ptr<ViewController>> tabs_;
    // Still 0 while tabs_ is empty, so the index alone does not prove that a tab exists.
    std::size_t selected_ = 0;
};

}  // namespace ui
