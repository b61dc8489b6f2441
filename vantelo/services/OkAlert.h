#pragma once
#include <memory>
#include <string>

namespace ui {
class AlertController;
}

namespace vantelo {

// An alert with the title and message and one default action "ios.generic.ok.button"
// (localised) that only closes it.
std::shared_ptr<ui::AlertController> okAlert(const std::string& title, const std::string& message);

}  // namespace vantelo
