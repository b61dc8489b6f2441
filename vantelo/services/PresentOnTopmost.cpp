/*
 * Finds the front-most controller beneath a root by repeatedly stepping into visible, selected or
 * presented children, then presents the given controller on it.
 */
#include "vantelo/services/PresentOnTopmost.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace vantelo {

void presentOnTopmost(const std::shared_ptr<ui::ViewController>& controller,
                      const std::shared_ptr<ui::ViewController>& root, bool animated,
                      std::function<void()> completion) {
    auto current = root;
    // Each step tries navigation first, then tab bar, then presented controller; a navigation
    // controller without a visible controller falls through to whatever it presents.
    while (current) {
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(current);
            navigation && navigation->visibleViewController()) {
            current = navigation->visibleViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(current);
                   tabs && tabs->selectedViewController()) {
            current = tabs->selectedViewController();
        } else if (auto presented = current->presentedViewController()) {
            current = presented;
        } else {
            break;
        }
    }
    // A null root presents nothing and never calls the completion.
    if (current) current->present(controller, animated, std::move(completion));
}

}  // namespace vantelo
