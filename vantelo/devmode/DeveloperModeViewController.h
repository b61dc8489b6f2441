#pragma once
// The lab screen of developer mode: the engine's processed image, the illuminance, statistics of
// its three-minute history, a block of raw values, and buttons for the hold, the remote control
// and the lux meter; a black cover lets the remote control darken the screen. While it is shown
// the engine runs in developer mode with the camera on, the hold off and the screen kept awake.
// Its texts are fixed English texts.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/devmode/DeveloperModeDelegate.h"
#include "vantelo/devmode/HiokiServiceDelegate.h"
#include "vantelo/main/EdgeInsetLabel.h"

namespace vantelo {

class DeveloperModeViewController : public ui::ViewController,
                                    public DeveloperModeDelegate,
                                    public HiokiServiceDelegate {
public:
    static constexpr double COVER_TAP_BRIGHTNESS = 0.2;
    static constexpr double RESET_FADE_SECONDS = 0.15;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Actions.
    void dismissButtonTapped(ui::Button& sender);
    void holdTapped(ui::Button& sender);
    void connectButtonTapped(ui::Button& sender);
    void hiokiButtonTapped(ui::Button& sender);
    void blackoutViewTapped(ui::Button& sender);
    void resetAdvancedReadings();
    void dismissKeyboard();

    // Observers.
    void coreUpdated25Fps();
    void connectStateChanged();
    void bleStatusChanged() override;

    void showBlackoutView() override;
    void hideBlackoutView() override;

    // Connects the statistics box as the interface file does: a dark blur behind its labels, and a
    // tap on it restarts the history.
    void setAdvancedReadingsView(std::shared_ptr<ui::View> view);

    ui::Outlet<ui::ImageView> cameraImage{"cameraImage"};
    ui::Outlet<ui::Button> connectButton{"connectButton"};
    ui::Outlet<ui::Button> hiokiButton{"hiokiButton"};
    ui::Outlet<EdgeInsetLabel> measurementValueLabel{"measurementValueLabel"};
    ui::Outlet<ui::Label> measurementDetailsLabel{"measurementDetailsLabel"};
    ui::Outlet<ui::Button> holdButton{"holdButton"};
    ui::Outlet<ui::View> advancedReadingsView{"advancedReadingsView"};
    ui::Outlet<ui::Label> advancedReadingsStdDevLabel{"advancedReadingsStdDevLabel"};
    ui::Outlet<ui::Label> advancedReadingsAverageLabel{"advancedReadingsAverageLabel"};
    ui::Outlet<ui::Label> advancedReadingsMinLabel{"advancedReadingsMinLabel"};
    ui::Outlet<ui::Label> advancedReadingsMaxLabel{"advancedReadingsMaxLabel"};
    ui::Outlet<ui::Button> blackoutView{"blackoutView"};

private:
    void postCoreUpdates();
};

}  // namespace vantelo
