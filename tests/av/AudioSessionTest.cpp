// The audio session's activation and its output-volume observation.
#include "platform/av/AudioSession.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TestEnvironment.h"

namespace av {
namespace {

// Both observers get each real change and neither is called when it is registered. Trace: 0.75 is
// recorded, the repeated 0.75 is skipped, 2.0 arrives as 1.0, and NaN reaches neither list. After
// b is invalidated only a sees 0.0.
TEST(AudioSessionTest, VolumeObservationsSeeEachRealChangeUntilInvalidated) {
    vantelo::test::TestEnvironment env;
    AudioSession session;
    std::vector<float> first, second;
    auto a = session.observeOutputVolume([&](float v) { first.push_back(v); });
    auto b = std::make_unique<AudioSession::Observation>(session.observeOutputVolume([&](float v) {
        second.push_back(v);
    }));
    EXPECT_TRUE(first.empty()) << "no initial call";
    session.setOutputVolume(0.75f);
    session.setOutputVolume(0.75f);  // no change, no call
    session.setOutputVolume(2.0f);   // clamped to 1
    // A NaN volume makes no call at all, as both expected lists show.
    session.setOutputVolume(std::nanf(""));
    b->invalidate();
    EXPECT_FALSE(b->isValid());
    session.setOutputVolume(0.0f);
    b.reset();
    EXPECT_EQ(first, (std::vector<float>{0.75f, 1.0f, 0.0f}));
    EXPECT_EQ(second, (std::vector<float>{0.75f, 1.0f}));
    // Only a is still registered once b is destroyed.
    EXPECT_EQ(session.outputVolumeObserverCount(), 1u);
    {
        // Moving hands the registration over: the target is valid and the source is not. The count
        // drops to zero only when the moved-to observation leaves this scope.
        auto moved = std::move(a);
        EXPECT_TRUE(moved.isValid());
        EXPECT_FALSE(a.isValid());
    }
    EXPECT_EQ(session.outputVolumeObserverCount(), 0u);
}

// A failed setActive returns the error and leaves isActive false, and a later success returns an
// empty result. Both attempts count toward activationCount.
TEST(AudioSessionTest, AFailedActivationLeavesTheSessionAsItWas) {
    vantelo::test::TestEnvironment env;
    AudioSession session;
    AudioSession::Error error{"NSOSStatusErrorDomain", 561017449, "busy"};
    session.setActivationError(error);
    EXPECT_EQ(session.setActive(true), error);
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(error.printed(), "Error Domain=NSOSStatusErrorDomain Code=561017449 \"busy\"");
    session.setActivationError(std::nullopt);
    EXPECT_FALSE(session.setActive(true));
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.activationCount(), 2u);
}

}  // namespace
}  // namespace av
