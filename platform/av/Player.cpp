/*
 * Plays in virtual time. play records the run-loop time it started, currentTime adds the time
 * elapsed since then to the stored position, and one run-loop task set for the remaining length
 * ends playback. pause and seek fold the elapsed time into position_ and cancel or reschedule that
 * task, so each player has at most one end task pending.
 */
#include "platform/av/Player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakFrom.h"

namespace av {

// Counted up in the constructor and down in the destructor, so liveCount shows players not yet
// destroyed.
std::atomic<std::size_t> Player::live_{0};

std::shared_ptr<Player> Player::make(const std::filesystem::path& path) {
    auto item = PlayerItem::make(path);
    if (item->status() == PlayerItem::Status::failed) foundation::log("Video not playable: " + item->error());
    return std::make_shared<Player>(std::move(item));
}

Player::Player(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) { ++live_; }

Player::~Player() {
    cancelEnd();
    --live_;
}

double Player::currentTime() const {
    if (!playing_) return position_;
    const double elapsed = foundation::RunLoop::main().nowSeconds() - startedAt_;
    // Capped at the length: with a 10 s item, an 8 s position and 5 s elapsed, it reads 10.
    return std::min(item_->duration(), position_ + elapsed);
}

void Player::play() {
    if (playing_ || !item_ || item_->status() != PlayerItem::Status::readyToPlay) return;
    if (position_ >= item_->duration()) return;  // at the end: nothing left to play until a seek
    playing_ = true;
    ++timesStarted_;
    startedAt_ = foundation::RunLoop::main().nowSeconds();
    scheduleEnd();
}

void Player::pause() {
    if (!playing_) return;
    position_ = currentTime();
    playing_ = false;
    cancelEnd();
}

void Player::seek(double seconds) {
    if (!std::isfinite(seconds)) return;
    const bool wasPlaying = playing_;
    // Pausing folds the elapsed time into position_ and cancels the pending end task before the
    // new place is set.
    if (wasPlaying) pause();
    position_ = std::clamp(seconds, 0.0, item_ ? item_->duration() : 0.0);
    if (wasPlaying) {
        // Keeps playing from the new place; not a new start.
        playing_ = true;
        startedAt_ = foundation::RunLoop::main().nowSeconds();
        scheduleEnd();
    }
}

void Player::scheduleEnd() {
    cancelEnd();
    auto& loop = foundation::RunLoop::main();
    const double remaining = item_->duration() - position_;
    // The task holds only a weak pointer, so it keeps no player alive and does nothing once the
    // player is gone.
    end_ = loop.schedule(loop.now() + foundation::secondsToNanoseconds(remaining), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->reachEnd();
    });
}

void Player::cancelEnd() {
    if (end_) foundation::RunLoop::main().cancel(*end_);
    end_.reset();
}

void Player::reachEnd() {
    // The task has already run, so its id is dropped and a later cancelEnd does not cancel a spent
    // id. State is set before posting, so observers see a paused player at its end.
    end_.reset();
    position_ = item_->duration();
    playing_ = false;
    foundation::NotificationCenter::defaultCenter().post(didPlayToEndTimeNotification, item_);
}

}  // namespace av
