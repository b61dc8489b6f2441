#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ViewController.h"
#include "vantelo/diffuser/DiffuserInstructionsPageViewControllerDelegate.h"
#include "vantelo/main/DismissViewControllerDelegate.h"

namespace vantelo {

class DiffuserInstructionsPageViewController;

// Four pages on making a paper diffuser, turned by Next or by swiping; Done on the last page
// closes this screen and tells the screen that opened it.
class DiffuserInstructionsViewController : public ui::ViewController,
                                           public DiffuserInstructionsPageViewControllerDelegate {
public:
    static constexpr const char* embedPagerSegue = "embedDiffuserInstructionsPager";

    void viewWillAppear(bool animated) override;
    void prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    void closeButtonTapped(ui::Button& sender);
    void nextButtonTapped(ui::Button& sender);
    void pageDidChange() override;
    void updateForCurrentPage();

    std::shared_ptr<DiffuserInstructionsPageViewController> diffuserPageViewController;
    // Weak: the screen that opened this one outlives it.
    std::weak_ptr<DismissViewControllerDelegate> dismissViewControllerDelegate;

    ui::Outlet<ui::PageControl> pageControl{"pageControl"};
    ui::Outlet<ui::Button> nextButton{"nextButton"};

private:
    void flipNextButtonTitle(const std::string& key, unsigned transition);
};

}  // namespace vantelo
