#pragma once
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"

namespace vantelo {

// One page of the paper-diffuser instructions: heading, subheading, text and the step's picture.
class DiffuserContentViewController : public ui::ViewController {
public:
    void viewDidLoad() override;

    int index = 0;
    std::string heading;
    std::string subheading;
    ui::AttributedString text;

    ui::Outlet<ui::Label> headingLabel{"headingLabel"};
    ui::Outlet<ui::Label> subheadingLabel{"subheadingLabel"};
    ui::Outlet<ui::Label> textLabel{"textLabel"};
    ui::Outlet<ui::ImageView> contentImageView{"contentImageView"};
};

}  // namespace vantelo
