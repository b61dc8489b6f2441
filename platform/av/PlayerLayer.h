#pragma once
// The layer that shows a player's picture inside a view's layer. Headless: it keeps its player
// (strongly, as on the platform) and how the picture is fitted.
#include <memory>

#include "platform/av/Player.h"
#include "platform/ui/Layer.h"

namespace av {

enum class LayerVideoGravity { resizeAspect, resizeAspectFill, resize };

class PlayerLayer : public ui::Layer {
public:
    explicit PlayerLayer(std::shared_ptr<Player> player) : player_(std::move(player)) {}

    const std::shared_ptr<Player>& player() const { return player_; }
    LayerVideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(LayerVideoGravity gravity) { gravity_ = gravity; }

private:
    std::shared_ptr<Player> player_;
    LayerVideoGravity gravity_ = LayerVideoGravity::resizeAspect;
};

}  // namespace av
