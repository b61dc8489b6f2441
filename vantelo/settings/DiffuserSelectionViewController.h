#pragma once
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/measure/Diffuser.h"

namespace vantelo {

// Which diffuser covers the front camera: the sheet of paper or the accessory. A new type is
// applied at once, unless it would end a user calibration in force; then an alert asks first, and
// confirming also resets the calibration's record to the factory state. Choosing the type already
// in use changes nothing, so it never ends a calibration. Every way out closes the screen.
class DiffuserSelectionViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override;

    void closeButtonTapped(ui::Button& sender);
    void learnMoreButtonTapped(ui::Button& sender);
    void paperDiffuserButtonTapped(ui::Button& sender);
    void seldrakeDiffuserButtonTapped(ui::Button& sender);
    void selectDiffuser(Diffuser diffuser);
    void confirmDiffuserChange(Diffuser diffuser);

    ui::Outlet<ui::Label> headingLabel{"headingLabel"};
    ui::Outlet<ui::Label> upperParagraphLabel{"upperParagraphLabel"};
    ui::Outlet<ui::Label> lowerParagraphLabel{"lowerParagraphLabel"};
    ui::Outlet<ui::Button> learnMoreButton{"learnMoreButton"};
    ui::Outlet<ui::Button> paperDiffuserButton{"paperDiffuserButton"};
    ui::Outlet<ui::Button> seldrakeDiffuserButton{"seldrakeDiffuserButton"};

private:
    void choose(Diffuser diffuser);
    void colourPaperButtonBorder();
};

}  // namespace vantelo
