/*
 * Declares the diffuser-required notice, its labels, buttons and picture constraint bound by
 * outlet name, and the main-screen delegate it needs in order to resume measuring.
 */
#pragma once
#include <memory>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/main/DismissViewControllerDelegate.h"
#include "vantelo/main/OpenedByMainScreen.h"
#include "vantelo/main/ReturnedToMainDelegate.h"

namespace vantelo {

// The notice that a diffuser must cover the front camera. Measuring is paused while it is up;
// opened from the main screen it resumes measuring when it closes.
class DiffuserRequiredViewController : public ui::ViewController,
                                       public DismissViewControllerDelegate,
                                       public OpenedByMainScreen {
public:
    // Negative, so on short screens the picture's bottom sits 48 points higher than its default.
    static constexpr double SHORT_SCREEN_IMAGE_BOTTOM = -48;  // points

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void closeButtonTapped(ui::Button& sender);
    void learnMoreButtonTapped(ui::Button& sender);
    void getDiffuserButtonTapped(ui::Button& sender);
    void openGetDiffuser();

    void dismissViewController() override;
    // Called by the main screen when it opens this notice; without it, closing resumes measuring
    // with an empty delegate.
    void setMainViewDelegate(std::weak_ptr<ReturnedToMainDelegate> delegate) override { mainViewDelegate = std::move(delegate); }

    // Weak, so this notice never keeps the main screen alive.
    std::weak_ptr<ReturnedToMainDelegate> mainViewDelegate;

    ui::Outlet<ui::Label> headingLabel{"headingLabel"};
    ui::Outlet<ui::Label> upperParagraphLabel{"upperParagraphLabel"};
    ui::Outlet<ui::Label> lowerParagraphLabel{"lowerParagraphLabel"};
    ui::Outlet<ui::Button> learnMoreButton{"learnMoreButton"};
    ui::Outlet<ui::Button> getDiffuserButton{"getDiffuserButton"};
    // Changed by viewDidLoad only when the screen is below the roomy height.
    ui::Outlet<ui::LayoutConstraint> imageConstraintBottom{"imageConstraintBottom"};
};

}  // namespace vantelo
