#include "platform/ui/ActivityViewController.h"

#include <algorithm>

namespace ui {

ActivityViewController::ActivityViewController(std::vector<std::string> activityItems)
    : items_(std::move(activityItems)) {}

bool ActivityViewController::complete(std::optional<std::string> activityType, bool completed) {
    if (activityType && std::find(excluded_.begin(), excluded_.end(), *activityType) != excluded_.end()) return false;
    auto self = shared_from_this();
    dismiss(true);
    if (completion_) completion_(std::move(activityType), completed);
    return true;
}

}  // namespace ui
