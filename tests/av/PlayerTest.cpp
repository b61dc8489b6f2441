// The video player in virtual time: the length read from the movie header, playing to the end
// (the notification, once), pausing, seeking and looping as the help screens do it, and files it
// cannot play.
#include "platform/av/Player.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

namespace {

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        // Records the item of each play-to-end notification in endedItems. The observation is held
        // in `ended` for as long as the fixture lives.
        ended = foundation::NotificationCenter::defaultCenter().addObserver(
            av::Player::didPlayToEndTimeNotification, [this](const foundation::Notification& n) {
                // The pointer form of any_cast gives null when the notification's object is not a
                // PlayerItem pointer, so such notifications are skipped.
                if (const auto* item = std::any_cast<std::shared_ptr<av::PlayerItem>>(&n.object)) endedItems.push_back(*item);
            });
    }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        auto path = env.directory() / name;
        // Opened in binary mode, so the bytes reach the file exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    vantelo::test::TestEnvironment env;
    foundation::Observation ended;
    std::vector<std::shared_ptr<av::PlayerItem>> endedItems;
};

TEST_F(PlayerTest, TheHelpVideosHaveTheirLengths) {
    for (const auto& [name, seconds] : {std::pair{"accessory_placement_light", 8.0}, std::pair{"accessory_placement_dark", 8.0},
                                        std::pair{"accessory_placement_drag_crosshairs", 6.0}}) {
        auto path = foundation::Bundle::main().pathForResource(name, "mp4");
        ASSERT_TRUE(path) << name;
        auto item = av::PlayerItem::make(*path);
        EXPECT_EQ(item->status(), av::PlayerItem::Status::readyToPlay) << item->error();
        // The lengths are compared exactly, in seconds.
        EXPECT_EQ(item->duration(), seconds) << name;
    }
}

TEST_F(PlayerTest, PlayingToTheEndPausesAndTellsOnceThenASeekPlaysAgain) {
    auto player = av::Player::make(*foundation::Bundle::main().pathForResource("accessory_placement_drag_crosshairs", "mp4"));
    player->play();
    EXPECT_TRUE(player->isPlaying());
    env.advanceBy(2.5);
    EXPECT_EQ(player->currentTime(), 2.5);
    player->pause();
    env.advanceBy(10);
    EXPECT_EQ(player->currentTime(), 2.5) << "paused time does not count";
    EXPECT_TRUE(endedItems.empty());
    player->play();
    env.advanceBy(3.49);
    EXPECT_TRUE(endedItems.empty());
    // Before this step 2.5 + 3.49 = 5.99 s have played. The extra 0.01 s reaches the 6 s length,
    // and the end is reported once.
    env.advanceBy(0.01);
    ASSERT_EQ(endedItems.size(), 1u);
    EXPECT_EQ(endedItems[0], player->currentItem());
    EXPECT_FALSE(player->isPlaying());
    player->play();
    // The play call at the end plays nothing and reports nothing more.
    env.advanceBy(10);
    EXPECT_EQ(endedItems.size(), 1u) << "nothing is left to play at the end";
    player->seek(0);
    player->play();
    // Play has been called four times, but the call made at the end is not counted, so three.
    EXPECT_EQ(player->timesStarted(), 3);
    // From 0, six seconds reach the end once more.
    env.advanceBy(6);
    EXPECT_EQ(endedItems.size(), 2u);
}

TEST_F(PlayerTest, AGoneOrUnreadableFileMakesAPlayerThatNeverPlays) {
    // The lengths are given explicitly because the bytes contain NULs, where a constructor taking
    // only a character pointer would stop.
    const std::string movieWithoutHeader("\0\0\0\x10" "ftypisom\0\0\0\0", 16);
    const std::string truncatedBox("\0\0\1\0moov", 8);
    // The cases are a missing file, plain text, and the two byte strings above.
    for (const auto& path : {env.directory() / "missing.mp4", write("text.mp4", "not a movie"),
                             write("header.mp4", movieWithoutHeader), write("truncated.mp4", truncatedBox)}) {
        SCOPED_TRACE(path.filename().string());
        auto player = av::Player::make(path);
        EXPECT_EQ(player->currentItem()->status(), av::PlayerItem::Status::failed);
        EXPECT_FALSE(player->currentItem()->error().empty());
        player->play();
        EXPECT_FALSE(player->isPlaying());
        env.advanceBy(1);
        EXPECT_TRUE(endedItems.empty());
    }
}

TEST_F(PlayerTest, APlayerLetGoWhilePlayingNeverTells) {
    {
        auto player = av::Player::make(*foundation::Bundle::main().pathForResource("accessory_placement_light", "mp4"));
        player->play();
        // liveCount counts players that still exist.
        EXPECT_EQ(av::Player::liveCount(), 1u);
    }
    EXPECT_EQ(av::Player::liveCount(), 0u);
    env.advanceBy(10);
    // A player destroyed while playing posts no notification, even after its length has passed.
    EXPECT_TRUE(endedItems.empty());
}

}  // namespace
