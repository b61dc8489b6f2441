#pragma once
// The looping help video of the accessory placement screens: a player and its layer inside a
// view. Setting it up again replaces the player and the layer (the old ones are stopped and
// removed, never stacked). A video that has played to its end starts again from the beginning
// 2 s later, unless its screen has gone; becoming active plays it.
#include <memory>
#include <string>

#include "platform/av/Player.h"
#include "platform/av/PlayerLayer.h"
#include "platform/foundation/ObserverList.h"
#include "platform/ui/View.h"

namespace vantelo {

class HelpVideo : public std::enable_shared_from_this<HelpVideo> {
public:
    static constexpr double LOOP_PAUSE = 2.0;  // s between the end and the next start

    // Plays resource `name` of type "mp4" in `videoView`. A missing resource leaves no video and
    // a line in the diagnostic log.
    void setUp(const std::string& name, ui::View& videoView);
    // Stops the video, removes its layer and stops observing.
    void tearDown();
    // The layer takes the bounds of `videoView` (at every layout pass).
    void layout(const ui::View& videoView);

    const std::shared_ptr<av::Player>& player() const { return player_; }
    const std::shared_ptr<av::PlayerLayer>& playerLayer() const { return playerLayer_; }

private:
    void appDidBecomeActive();
    void playerDidFinishPlaying();

    std::shared_ptr<av::Player> player_;
    std::shared_ptr<av::PlayerLayer> playerLayer_;
    foundation::Observation becameActive_;
    foundation::Observation playedToEnd_;
};

}  // namespace vantelo
