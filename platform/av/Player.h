#pragma once
// A video player that plays in the run loop's time and decodes nothing: it knows its item's length
// and where it is. Playing to the end pauses it and posts didPlayToEndTimeNotification on the
// default notification centre with the item as object. What a person would notice is kept for
// tests: whether it plays, where it is, how often it started playing, how many players live.
//
// Main thread only.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/av/PlayerItem.h"
#include "platform/foundation/RunLoop.h"

namespace av {

class Player : public std::enable_shared_from_this<Player> {
public:
    static constexpr const char* didPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

    // A player of the file at `path`. A file it cannot play gives a player whose item has failed
    // (it never plays), and a line in the diagnostic log.
    static std::shared_ptr<Player> make(const std::filesystem::path& path);

    explicit Player(std::shared_ptr<PlayerItem> item);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::shared_ptr<PlayerItem> currentItem() const { return item_; }

    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    // 1 while playing, else 0.
    double rate() const { return playing_ ? 1 : 0; }
    // Seconds from the item's start, clamped to its length.
    void seek(double seconds);
    double currentTime() const;

    // How often play() started playback (a call while playing, or on a failed item, does not).
    int timesStarted() const { return timesStarted_; }
    // Players alive now, for tests that check old ones are let go.
    static std::size_t liveCount() { return live_.load(); }

private:
    void scheduleEnd();
    void cancelEnd();
    void reachEnd();

    std::shared_ptr<PlayerItem> item_;
    bool playing_ = false;
    double position_ = 0;       // s, while paused; at startedAt_ while playing
    double startedAt_ = 0;      // s, run-loop time
    std::optional<foundation::RunLoop::TaskId> end_;
    int timesStarted_ = 0;
    static std::atomic<std::size_t> live_;
};

}  // namespace av
