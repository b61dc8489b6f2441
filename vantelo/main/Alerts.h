#pragma once
// The support action sheet (the FAQ page or a support e-mail) that the settings and the guides
// open, and the support e-mail behind it.
#include <memory>
#include <string>

namespace ui {
class View;
class ViewController;
}

namespace vantelo {

class Alerts {
public:
    Alerts() = delete;

    // `sender` is the control that was tapped; where the sheet is a popover (iPad) it points 64
    // points above the bottom of the presenter's view at the sender's x. `topic` ends the mail's
    // subject.
    static void showSupportActionSheet(ui::ViewController& presenter, const ui::View& sender, const std::string& topic);
    static void contactSupport(ui::ViewController& presenter, const std::string& topic);

    // The subject of a support mail about `topic`.
    static std::string supportSubject(const std::string& topic);
};

}  // namespace vantelo
