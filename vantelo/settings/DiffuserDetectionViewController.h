#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/main/TooltipView.h"
#include "vantelo/main/TooltipViewDelegate.h"
#include "vantelo/settings/DiffuserDetectionDelegate.h"

namespace vantelo {

// The confirmation the settings show when the user turns diffuser detection off: what detection
// does, a diffuser tooltip (shown after 1.5 s, or with its button), and only the disable action
// really switches detection off. Whenever it is about to disappear it tells its delegate, which
// shows the engine's state again.
class DiffuserDetectionViewController : public ui::ViewController, public TooltipViewDelegate {
public:
    static constexpr double TOOLTIP_DELAY = 1.5;  // s after loading
    static constexpr double TOOLTIP_HEIGHT = 120;  // points, the tip included: it opens above its button

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The styling that comes with the outlets; the storyboard calls it once they are connected.
    void outletsConnected();

    void closeButtonTapped(ui::Button& sender);
    void cancelButtonTapped(ui::Button& sender);
    void diffuserButtonTapped(ui::Button& sender);
    void disableDetectionButtonTapped(ui::Button& sender);
    void removeDiffuserTooltip();
    void tooltipPrimaryButtonTapped() override;

    void showDiffuserTooltip();
    void toggleDiffuserTooltip();
    void showDisableAlert();
    void disableDiffuserDetection();

    std::weak_ptr<DiffuserDetectionDelegate> delegate;
    std::shared_ptr<TooltipView> diffuserTooltipView;

    ui::Outlet<ui::Label> headingLabel{"headingLabel"};
    ui::Outlet<ui::Label> upperParagraphLabel{"upperParagraphLabel"};
    ui::Outlet<ui::Label> warningTextLabel{"warningTextLabel"};
    ui::Outlet<ui::Button> diffuserTooltipButton{"diffuserTooltipButton"};
    ui::Outlet<ui::Button> cancelButton{"cancelButton"};
    ui::Outlet<ui::Button> disableDetectionButton{"disableDetectionButton"};
    ui::Outlet<ui::View> warningView{"warningView"};
};

}  // namespace vantelo
