#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/calibration/BlackoutViewDelegate.h"
#include "vantelo/main/DismissViewControllerDelegate.h"
#include "vantelo/services/CalibrationType.h"

namespace vantelo {

// Where a calibration starts: the choice between the lamp's specified output and a reference
// meter, the how-to guide, and (after seven taps on the heading) the developer screen. Shows the
// information screen once per opening.
class CalibrationReferenceViewController : public ui::ViewController,
                                           public BlackoutViewDelegate,
                                           public DismissViewControllerDelegate {
public:
    static constexpr int DEVELOPER_TAPS = 7;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Actions.
    void lightCalibrationWorkflowTapped();
    void meterCalibrationWorkflowTapped();
    void howToButtonTapped(ui::Button& sender);
    void developerCalibrationWorkflowTapped();
    void dismissButtonTapped(ui::Button& sender);
    void toggleDeveloperModeWorkflow();

    void dismissViewController() override;
    void showBlackout() override;
    void hideBlackout() override;

    // The styling that comes with the how-to panel.
    static void styleHowToView(ui::View& view);

    bool mustShowFactoryCalibration = true;

    ui::Outlet<ui::View> lightCalibrationWorkflowView{"lightCalibrationWorkflowView"};
    ui::Outlet<ui::View> meterCalibrationWorkflowView{"meterCalibrationWorkflowView"};
    ui::Outlet<ui::View> developerModeWorkflowView{"developerModeWorkflowView"};
    ui::Outlet<ui::Label> calibrationReferenceLabel{"calibrationReferenceLabel"};
    ui::Outlet<ui::Label> calibrationReferenceTextLabel{"calibrationReferenceTextLabel"};
    ui::Outlet<ui::Label> calibrationReferenceLightOutputLabel{"calibrationReferenceLightOutputLabel"};
    ui::Outlet<ui::Label> calibrationReferenceMeterLabel{"calibrationReferenceMeterLabel"};
    ui::Outlet<ui::Label> calibrationReferenceNeedHelpLabel{"calibrationReferenceNeedHelpLabel"};
    ui::Outlet<ui::Button> howToButton{"howToButton"};
    ui::Outlet<ui::View> blackoutViewOverlay{"blackoutViewOverlay"};
    ui::Outlet<ui::View> howToView{"howToView"};

private:
    void openCalibration(CalibrationType type);
    void presentInfoScreen();
};

}  // namespace vantelo
