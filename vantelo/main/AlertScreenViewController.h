#pragma once
// A full-page dialog: a title, two paragraphs, an optional picture, an action button and a close
// button. The main screen shows its app-open dialogs with it. Measuring pauses while it is shown;
// closing it resumes measuring only when the main screen opened it (`mainViewDelegate`) and the
// hold is not latched. Loading one marks the run's app-open dialog as shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/main/ReturnedToMainDelegate.h"

namespace vantelo {

class AlertScreenViewController : public ui::ViewController {
public:
    // Stores the texts and the picture; called before the screen is presented.
    void setup(std::string title, std::string upperParagraph, std::string lowerParagraph,
               std::shared_ptr<const ui::Image> image, std::string buttonText);

    void viewDidLoad() override;
    // Between the end of the texts' place and the action button.
    static constexpr double textsAboveAction = 16;  // points
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void actionButtonTapped(ui::Button& sender);
    void dismissButtonTapped(ui::Button& sender);

    std::weak_ptr<ReturnedToMainDelegate> mainViewDelegate;
    // Run by the action button with this screen; the screen does not close by itself.
    std::function<void(AlertScreenViewController&)> buttonMethod;

    std::string titleText;
    std::string upperParagraphText;
    std::string lowerParagraphText;
    std::string buttonText;
    std::shared_ptr<const ui::Image> image;

    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Label> upperParagraphLabel{"upperParagraphLabel"};
    ui::Outlet<ui::ImageView> imageView{"imageView"};
    ui::Outlet<ui::Label> lowerParagraphLabel{"lowerParagraphLabel"};
    ui::Outlet<ui::Button> actionButton{"actionButton"};
};

}  // namespace vantelo
