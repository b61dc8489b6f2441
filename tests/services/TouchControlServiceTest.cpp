// The touch lock: switched off by a volume change; a failing audio session unlocks and reports.
#include "vantelo/services/TouchControlService.h"

#include <gtest/gtest.h>

#include "platform/analytics/CrashReporter.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// The observer records, at the moment each touchesDisabled notification is delivered, whether the
// shared service still reports touches as disabled.
class TouchControlServiceTest : public ::testing::Test {
protected:
    TouchControlServiceTest() {
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            NotificationName::touchesDisabled, [this](const foundation::Notification&) {
                seenLocked.push_back(TouchControlService::shared().isTouchesDisabled());
            });
    }

    test::TestEnvironment env;
    av::AudioSession& session = av::AudioSession::sharedInstance();
    std::vector<bool> seenLocked;  // the lock state each observer saw
    foundation::Observation token;
};

TEST_F(TouchControlServiceTest, AVolumeChangeUnlocksAndTellsTheMainScreen) {
    auto& service = TouchControlService::shared();
    // observeVolume activates the audio session and logs the service's initialisation.
    service.observeVolume();
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(env.logged("Initializing Touch Control Service"));

    for (bool lockedBefore : {true, false}) {
        service.setTouchesDisabled(lockedBefore);
        seenLocked.clear();
        // Picking 0.25 or 0.75, whichever is away from the current volume, makes every set a real
        // change.
        session.setOutputVolume(session.outputVolume() > 0.5f ? 0.25f : 0.75f);
        // Whatever the lock was, exactly one notification arrives, and it already sees the lock
        // off, so the state changes before the post.
        EXPECT_EQ(seenLocked, std::vector<bool>{false}) << "locked before: " << lockedBefore;
        EXPECT_FALSE(service.isTouchesDisabled());
    }
    EXPECT_TRUE(env.logged("Volume change observed"));

    // At the end of the scale a press changes nothing, so nothing is observed.
    session.setOutputVolume(1.0f);
    service.setTouchesDisabled(true);
    seenLocked.clear();
    session.setOutputVolume(1.0f);
    EXPECT_TRUE(seenLocked.empty());
    EXPECT_TRUE(service.isTouchesDisabled());
}

// Each call activates the session again, three in all, but the volume observer stays single, so
// one change gives one notification.
TEST_F(TouchControlServiceTest, ObservingAgainKeepsExactlyOneObservation) {
    auto& service = TouchControlService::shared();
    service.observeVolume();
    service.observeVolume();
    service.observeVolume();
    EXPECT_EQ(session.activationCount(), 3u);
    EXPECT_EQ(session.outputVolumeObserverCount(), 1u);
    session.setOutputVolume(0.9f);
    EXPECT_EQ(seenLocked.size(), 1u);
}

// With activation failing, start releases the lock and posts once. It leaves one line and one
// recorded error, domain "vantelo.error" and code 9907, in the crash reporter.
TEST_F(TouchControlServiceTest, AFailedActivationUnlocksAndReports) {
    session.setActivationError(av::AudioSession::Error{"NSOSStatusErrorDomain", 561017449, "Session activation failed"});
    auto& service = TouchControlService::shared();
    service.setTouchesDisabled(true);
    service.start();
    EXPECT_FALSE(service.isTouchesDisabled());
    EXPECT_EQ(seenLocked, std::vector<bool>{false});
    auto& crashReporter = analytics::CrashReporter::shared();
    EXPECT_EQ(crashReporter.lines(),
              std::vector<std::string>{
                  "❌ Error: AVAudioSession in TouchControlService could not be set active. Find out why The exception "
                  "thrown Error Domain=NSOSStatusErrorDomain Code=561017449 \"Session activation failed\")"});
    EXPECT_EQ(crashReporter.recordedErrors(),
              (std::vector<analytics::CrashReporter::RecordedError>{{"vantelo.error", 9907}}));
}

}  // namespace
}  // namespace vantelo
