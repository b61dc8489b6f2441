/*
 * Keeps the child tab controllers and a selected index, and shows only the selected tab's view,
 * filling its own view. Before the view loads, changes update only the list and the index;
 * viewDidLoad then adds the children and shows the selection. Appearance transitions are sent only
 * while this controller has appeared.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

namespace ui {

void TabBarController::viewDidLoad() {
    ViewController::viewDidLoad();
    for (const auto& tab : tabs_) addChild(tab);
    show(nullptr, selectedViewController());
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    // An empty list, or an index past its end, gives null.
    return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    auto old = selectedViewController();
    for (const auto& tab : tabs_) {
        // The old selected tab stays a child until show() below has taken its view down.
        if (tab != old) tab->removeFromParent();
    }
    tabs_ = std::move(controllers);
    // Replacing the tabs always selects the first one.
    selected_ = 0;
    for (const auto& tab : tabs_) addChild(tab);
    if (!isViewLoaded()) return;
    show(old, selectedViewController());
    // The old tab stops being a child only when it is not among the new tabs.
    if (old && std::find(tabs_.begin(), tabs_.end(), old) == tabs_.end()) old->removeFromParent();
}

void TabBarController::setSelectedIndex(std::size_t index) {
    // An index out of range, or the one already selected, is ignored.
    if (index >= tabs_.size() || index == selected_) return;
    auto old = selectedViewController();
    selected_ = index;
    if (isViewLoaded()) show(old, selectedViewController());
}

void TabBarController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to) {
    const bool visible = appearanceState() == AppearanceState::appeared;
    if (from && from != to) {
        if (visible) from->beginAppearanceTransition(false, false);
        if (auto v = from->viewIfLoaded()) v->removeFromSuperview();
        if (visible) from->endAppearanceTransition();
    }
    if (to) {
        auto v = to->view();
        // The tab's view fills the container and resizes with it.
        v->setFrame(view()->bounds());
        v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        view()->addSubview(v);
        if (visible) {
            // Begun and ended at once, unanimated.
            to->beginAppearanceTransition(true, false);
            to->endAppearanceTransition();
        }
    }
}

}  // namespace ui
