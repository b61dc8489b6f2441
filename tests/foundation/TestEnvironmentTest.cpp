/*
 * Checks that TestEnvironment, when its scope ends, reports a still-scheduled timer or a
 * still-registered default-centre observer as a nonfatal failure carrying the given message. The
 * leaked objects live in file-scope variables, so they outlive the environment's scope.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "tests/support/TestEnvironment.h"

namespace {

// What a test leaks must be reported by its environment, not silently carried into the next test.
std::shared_ptr<foundation::Timer> leakedTimer;
foundation::Observation leakedObserver;

TEST(TestEnvironmentTest, ReportsATimerThatOutlivesTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            vantelo::test::TestEnvironment env;
            leakedTimer = foundation::Timer::scheduledTimer(1, true, [](foundation::Timer&) {});
        },
        "a timer outlived the test");
    // Invalidating and resetting here keeps the leak from reaching the next test.
    leakedTimer->invalidate();
    leakedTimer.reset();
}

TEST(TestEnvironmentTest, ReportsAnObserverOfTheDefaultCentreThatOutlivesTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            vantelo::test::TestEnvironment env;
            leakedObserver = foundation::NotificationCenter::defaultCenter().addObserver(
                "X", [](const foundation::Notification&) {});
        },
        "an observer of the default centre outlived the test");
    leakedObserver.invalidate();
}

}  // namespace
