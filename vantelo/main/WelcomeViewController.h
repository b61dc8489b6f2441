#pragma once
// The terms screen, the first screen of a fresh installation: three paragraphs about the
// application, a link to the terms and conditions, and the one button that accepts them. The main
// screen presents it full screen until the terms are accepted; accepting is what lets analytics
// start and the main screen go on with its launch flow.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace vantelo {

class WelcomeViewController : public ui::ViewController {
public:
    void viewDidLoad() override;

    void termsAndConditionsTapped(ui::Button& sender);
    void acceptTermsTapped(ui::Button& sender);

    // The link's border turns white when connected (the interface file's builder calls this).
    void outletsConnected();

    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Label> firstParagraphLabel{"firstParagraphLabel"};
    ui::Outlet<ui::Label> secondParagraphLabel{"secondParagraphLabel"};
    ui::Outlet<ui::Label> thirdParagraphLabel{"thirdParagraphLabel"};
    ui::Outlet<ui::Button> termsAndConditionsButton{"termsAndConditionsButton"};
    ui::Outlet<ui::Button> acceptAndContinueButton{"acceptAndContinueButton"};
    ui::Outlet<ui::View> buttonView{"buttonView"};
};

}  // namespace vantelo
