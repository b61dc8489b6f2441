// The position indicator's offset from the device's tilt.
#include "vantelo/services/MotionService.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/motion/MotionSimulator.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo {
namespace {

// Each test gets its own TestEnvironment and drives the shared MotionSimulator, whose availability
// and attitude the service reads.
class MotionServiceTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    motion::MotionSimulator& sensors = motion::MotionSimulator::shared();
};

// Each axis moves the point by −70 times its angle, capped at ±70. Roll 0.5 gives x 100 − 35 = 65,
// and pitch −2 would give +140, capped to +70, so y is 270. A NaN attitude leaves the point
// unmoved.
TEST_F(MotionServiceTest, TiltMovesTheIndicatorAtMostSeventyPoints) {
    sensors.setDeviceMotionAvailable(true);
    MotionService service;
    service.start();
    struct Case {
        double roll, pitch;
        ui::Point expected;
    };
    const Case cases[] = {
        {0.5, -2, {65, 270}},
        {3, 0, {30, 200}},
        {-1.5, 1, {170, 130}},
        {0, 0, {100, 200}},
        {NAN, NAN, {100, 200}},
    };
    for (const auto& c : cases) {
        sensors.setAttitude({c.roll, c.pitch, 0});
        EXPECT_EQ(service.positionOffset({100, 200}), c.expected) << c.roll << ", " << c.pitch;
    }
}

TEST_F(MotionServiceTest, WithoutDeviceMotionThePointStays) {
    MotionService service;
    sensors.setAttitude({0.5, 0.5, 0});
    service.start();  // unavailable: nothing starts
    EXPECT_FALSE(service.motionManager.isDeviceMotionActive());
    EXPECT_EQ(service.positionOffset({100, 200}), (ui::Point{100, 200}));

    // The second start, now that motion is available, picks up the attitude set earlier: 0.5 on
    // both axes moves the point by −35 each.
    sensors.setDeviceMotionAvailable(true);
    service.start();
    EXPECT_EQ(service.positionOffset({100, 200}), (ui::Point{65, 165}));
    service.stop();
    EXPECT_FALSE(service.motionManager.isDeviceMotionActive());
    EXPECT_EQ(service.positionOffset({100, 200}), (ui::Point{100, 200}));
}

TEST_F(MotionServiceTest, AScriptedTiltFollowsVirtualTime) {
    sensors.setDeviceMotionAvailable(true);
    // Samples come at 1 s and 2 s of virtual time. At 1.5 s only the first has arrived, so x is
    // −7; at 2.5 s the second gives (14, −28).
    sensors.setScript({{1.0, {0.1, 0, 0}}, {2.0, {-0.2, 0.4, 0}}});
    MotionService service;
    service.start();
    EXPECT_EQ(service.positionOffset({0, 0}), (ui::Point{0, 0})) << "no measurement yet";
    env.advanceBy(1.5);
    EXPECT_EQ(service.positionOffset({0, 0}), (ui::Point{-0.1 * 70, 0}));
    env.advanceBy(1);
    EXPECT_EQ(service.positionOffset({0, 0}), (ui::Point{0.2 * 70, -0.4 * 70}));
}

}  // namespace
}  // namespace vantelo
