#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"
#include "vantelo/diffuser/DiffuserInstructionsPageViewControllerDelegate.h"

namespace vantelo {

class DiffuserContentViewController;

// The four pages of the paper-diffuser instructions, made fresh at every turn.
class DiffuserInstructionsPageViewController : public ui::PageViewController,
                                               public ui::PageViewControllerDataSource,
                                               public ui::PageViewControllerDelegate {
public:
    // The marker in a page text where the "recommended" icon goes.
    static constexpr const char* RECOMMENDED_MARKER = "(!)";

    DiffuserInstructionsPageViewController();

    void viewDidLoad() override;

    std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController&, ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController&, ui::ViewController& page) override;
    void didFinishAnimating(ui::PageViewController&, bool finished,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previousViewControllers,
                            bool completed) override;

    // Page `i` from this pager's storyboard; none outside 0 … 3.
    std::shared_ptr<DiffuserContentViewController> makeInstructionsPage(int i);
    // The text with an inline icon in place of every marker.
    static ui::AttributedString attributedInstructionsText(const std::string& text);

    std::weak_ptr<DiffuserInstructionsPageViewControllerDelegate> diffuserInstructionsDelegate;
    std::vector<std::string> pageHeadings;
    std::vector<std::string> pageSubheadings;
    std::vector<std::string> pageTexts;
    int currentIndex = 0;
};

}  // namespace vantelo
