/*
 * Plays a bundled mp4 in a view's layer, restarts it LOOP_PAUSE seconds after each end, and
 * resumes it when the app becomes active. setUp builds the player, the layer and two notification
 * observations; tearDown undoes all of them, and layout keeps the layer sized to the view. The
 * observers hold the object only weakly, so it must be owned by a shared_ptr.
 */
#include "vantelo/diffuser/HelpVideo.h"

#include <any>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"

namespace vantelo {

void HelpVideo::setUp(const std::string& name, ui::View& videoView) {
    // Clearing first means that a repeated set-up, or one for a missing resource, leaves no
    // earlier player, layer or observer behind.
    tearDown();
    const auto path = foundation::Bundle::main().pathForResource(name, "mp4");
    if (!path) {
        foundation::log("Help video \"" + name + ".mp4\" is missing from the resources; no video is shown");
        return;
    }
    player_ = av::Player::make(*path);
    playerLayer_ = std::make_shared<av::PlayerLayer>(player_);
    playerLayer_->setFrame(videoView.bounds());
    playerLayer_->setVideoGravity(av::LayerVideoGravity::resizeAspect);
    videoView.layer().addSublayer(playerLayer_);

    auto& centre = foundation::NotificationCenter::defaultCenter();
    const std::weak_ptr<HelpVideo> weak = weak_from_this();
    becameActive_ = centre.addObserver(ui::Application::didBecomeActiveNotification, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->appDidBecomeActive();
    });
    playedToEnd_ = centre.addObserver(
        av::Player::didPlayToEndTimeNotification, [weak, item = player_->currentItem()](const foundation::Notification& n) {
            // Only this player's item: another screen's video ending is not ours.
            const auto* ended = std::any_cast<std::shared_ptr<av::PlayerItem>>(&n.object);
            if (!ended || *ended != item) return;
            if (auto self = weak.lock()) self->playerDidFinishPlaying();
        });
    player_->play();
}

void HelpVideo::tearDown() {
    becameActive_.invalidate();
    playedToEnd_.invalidate();
    if (player_) player_->pause();
    if (playerLayer_) playerLayer_->removeFromSuperlayer();
    player_.reset();
    playerLayer_.reset();
}

void HelpVideo::layout(const ui::View& videoView) {
    if (playerLayer_) playerLayer_->setFrame(videoView.bounds());
}

void HelpVideo::appDidBecomeActive() {
    if (player_) player_->play();
}

void HelpVideo::playerDidFinishPlaying() {
    foundation::DispatchQueue::main().asyncAfter(LOOP_PAUSE, [weak = weak_from_this()] {
        auto self = weak.lock();
        // A tearDown during the pause clears player_, so a video whose screen has closed never
        // restarts.
        if (!self || !self->player_) return;
        self->player_->seek(0);
        self->player_->play();
    });
}

}  // namespace vantelo
