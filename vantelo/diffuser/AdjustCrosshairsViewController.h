#pragma once
#include <memory>
#include <optional>

#include "platform/av/Player.h"
#include "platform/av/PlayerLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"
#include "vantelo/diffuser/HelpVideo.h"
#include "vantelo/main/AccessoryPlacementCrosshairsOverlay.h"

namespace vantelo {

// The user drags the crosshairs onto the front camera and applies: the position is stored, and
// reported and uploaded when it differs from where the screen started.
class AdjustCrosshairsViewController : public ui::ViewController {
public:
    // Below the top safe-area inset, where the crosshairs start when nothing is known.
    static constexpr double FALLBACK_TOP_DISTANCE = 90;  // points
    // Closer than this, in points, a position counts as unchanged.
    static constexpr double UNCHANGED_TOLERANCE = 1e-9;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void closeButtonTapped(ui::Button& sender);
    void doneButtonTapped(ui::Button& sender);
    void resetButtonTapped(ui::Button& sender);
    void whichOneIsTheFrontCameraTapped(ui::Button& sender);
    void applyPosition();
    void resetPosition();
    // `point` in screen coordinates; in place of the crosshairs drawn before.
    void drawCrosshairs(ui::Point point);
    // The start without a stored or built-in place, from the view's own safe area as it lays out,
    // until a finger moves the crosshairs.
    void placeFallbackStart();

    std::shared_ptr<av::Player> player() const { return video_->player(); }
    std::shared_ptr<av::PlayerLayer> playerLayer() const { return video_->playerLayer(); }

    std::shared_ptr<AccessoryPlacementCrosshairsOverlay> crosshairsOverlay;
    std::optional<ui::Point> crosshairsStartPosition;
    bool placesFallbackStart = false;

    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Label> textLabel{"textLabel"};
    ui::Outlet<ui::View> crosshairsOverlayView{"crosshairsOverlayView"};
    ui::Outlet<ui::View> videoView{"videoView"};
    ui::Outlet<ui::Button> doneButton{"doneButton"};
    ui::Outlet<ui::Button> resetButton{"resetButton"};
    ui::Outlet<ui::Button> whichOneIsTheFrontCameraButton{"whichOneIsTheFrontCameraButton"};

private:
    std::shared_ptr<HelpVideo> video_ = std::make_shared<HelpVideo>();
};

}  // namespace vantelo
