#pragma once
#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

namespace vantelo {

// Presents `controller` on the controller reached from `root` by descending into a navigation
// controller's visible controller, a tab bar controller's selected one, or what a controller
// presents, as long as one of these exists.
void presentOnTopmost(const std::shared_ptr<ui::ViewController>& controller,
                      const std::shared_ptr<ui::ViewController>& root, bool animated,
                      std::function<void()> completion = {});

}  // namespace vantelo
