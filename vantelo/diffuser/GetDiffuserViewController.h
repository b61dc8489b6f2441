#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewController.h"
#include "vantelo/main/DismissViewControllerDelegate.h"

namespace vantelo {

// Two ways to a diffuser: the accessory (its shop) and a sheet of paper (the instructions).
class GetDiffuserViewController : public ui::ViewController, public DismissViewControllerDelegate {
public:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override;

    void closeButtonTapped(ui::Button& sender);
    void accessoryButtonTapped(ui::Button& sender);
    void paperButtonTapped(ui::Button& sender);
    void openDiffuserInstructions();

    // Closes this screen; once it has closed, tells its own delegate.
    void dismissViewController() override;

    // Weak: the screen that opened this one outlives it.
    std::weak_ptr<DismissViewControllerDelegate> dismissViewControllerDelegate;
    bool showPaperOnTop = false;

    ui::Outlet<ui::Label> headingLabel{"headingLabel"};
    ui::Outlet<ui::Label> upperParagraphLabel{"upperParagraphLabel"};
    ui::Outlet<ui::Label> lowerParagraphLabel{"lowerParagraphLabel"};
    ui::Outlet<ui::StackView> optionsStackView{"optionsStackView"};
    ui::Outlet<ui::View> accessoryCard{"accessoryCard"};
    ui::Outlet<ui::View> paperCard{"paperCard"};
    ui::Outlet<ui::View> accessoryBorderView{"accessoryBorderView"};
    ui::Outlet<ui::View> paperHighlight{"paperHighlight"};
    ui::Outlet<ui::Label> accessoryHighlightLabel{"accessoryHighlightLabel"};
    ui::Outlet<ui::Label> accessoryTitleLabel{"accessoryTitleLabel"};
    ui::Outlet<ui::Label> paperHighlightLabel{"paperHighlightLabel"};
    ui::Outlet<ui::Label> paperTitleLabel{"paperTitleLabel"};
    ui::Outlet<ui::StackView> accessoryBenefitStack{"accessoryBenefitStack"};
    ui::Outlet<ui::StackView> paperBenefitStack{"paperBenefitStack"};
    ui::Outlet<ui::Button> accessoryButton{"accessoryButton"};
    ui::Outlet<ui::Button> paperButton{"paperButton"};

    // The styling that comes with connecting the outlets (the storyboard calls it).
    void outletsConnected();

private:
    void colourPaperButtonBorder();
    void addBenefit(ui::StackView& stack, const std::string& key, bool has);
    void layOutOptions();
};

}  // namespace vantelo
