#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/main/DismissViewControllerDelegate.h"

namespace vantelo {

// Why to calibrate, shown over the reference screen each time that opens. Closing it closes the
// reference screen too; "got it" closes only itself.
class CalibrationInfoViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override;

    void closeButtonTapped(ui::Button& sender);
    void proceedTouched(ui::Button& sender);
    void ReadGuideButtonTapped(ui::Button& sender);

    // The device's name in the sublabel: the catalogue's name of a model it lists, otherwise the
    // platform's generic model name.
    static std::string deviceName();

    // The reference screen that presents this one: held weakly, it holds this screen already.
    std::weak_ptr<DismissViewControllerDelegate> dismissViewControllerDelegate;

    ui::Outlet<ui::Label> whyCalibrateHeading{"whyCalibrateHeading"};
    ui::Outlet<ui::Label> whyCalibrateSublabel{"whyCalibrateSublabel"};
    ui::Outlet<ui::Label> whyCalibrateInfoText{"whyCalibrateInfoText"};
    ui::Outlet<ui::Button> readGuideButton{"readGuideButton"};
    ui::Outlet<ui::Button> gotItButton{"gotItButton"};

private:
    void colourReadGuideBorder();
};

}  // namespace vantelo
