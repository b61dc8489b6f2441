#pragma once
#include <memory>
#include <optional>

#include "platform/av/Player.h"
#include "platform/av/PlayerLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/diffuser/HelpVideo.h"

namespace vantelo {

// How to place the accessory diffuser: a looping video and, when the camera's position is known
// (stored by the user or built into the model), the crosshairs there. From here the user adjusts
// the position.
class PlaceAccessoryViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override;

    void closeButtonTapped(ui::Button& sender);
    void primaryButtonTapped(ui::Button& sender);
    void secondaryButtonTapped(ui::Button& sender);
    void primaryAction();
    void confirmAdjust();
    void presentAdjustCrosshairs();

    std::shared_ptr<av::Player> player() const { return video_->player(); }
    std::shared_ptr<av::PlayerLayer> playerLayer() const { return video_->playerLayer(); }

    ui::Outlet<ui::View> crosshairsOverlayView{"crosshairsOverlayView"};
    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Label> textLabel{"textLabel"};
    ui::Outlet<ui::Button> primaryButton{"primaryButton"};
    ui::Outlet<ui::Button> secondaryButton{"secondaryButton"};
    ui::Outlet<ui::View> videoView{"videoView"};

private:
    void setUpVideo();
    void colourSecondaryButtonBorder();

    std::shared_ptr<HelpVideo> video_ = std::make_shared<HelpVideo>();
};

}  // namespace vantelo
