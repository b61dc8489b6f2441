/*
 * Checks av::Time as an exact rational, a value over a timescale: its ordering and equality, its
 * use with std::min and std::max, conversion to seconds, and construction from seconds. Invalid
 * times, whether default or with a timescale of 0, compare equal to each other and above positive
 * infinity, and give NaN seconds. The infinities sit beyond every finite 64-bit value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>

#include "platform/av/Time.h"
#include "tests/support/TestEnvironment.h"

using av::Time;

namespace {

struct TimeTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
};

struct OrderCase {
    Time a;
    Time b;
    std::strong_ordering expected;
};

TEST_F(TimeTest, ComparesAsExactRationals) {
    const Time invalid;
    // Times are compared by cross-multiplying. 1/30 against 333/10000 compares 10000 with 9990, so
    // it is greater. Against 334/10000 it compares 10000 with 10020, so it is less.
    const OrderCase cases[] = {
        {Time(1, 30), Time(2, 60), std::strong_ordering::equal},
        {Time(1, 30), Time(333, 10000), std::strong_ordering::greater},
        {Time(1, 30), Time(334, 10000), std::strong_ordering::less},
        // 1/3 s against its nearest ticks of a nanosecond clock: doubles would call these equal.
        {Time(1, 3), Time(333'333'333, 1'000'000'000), std::strong_ordering::greater},
        {Time(1, 5), Time(1, 2), std::strong_ordering::less},
        {Time(-1, 5), Time(0, 1), std::strong_ordering::less},
        // Values near the 64-bit limit still cross-multiply without overflow.
        {Time(INT64_MAX, 2'000'000'000), Time(INT64_MAX - 1, 2'000'000'000), std::strong_ordering::greater},
        {Time::negativeInfinity(), Time(INT64_MIN, 1), std::strong_ordering::less},
        {Time::positiveInfinity(), Time(INT64_MAX, 1), std::strong_ordering::greater},
        {invalid, Time::positiveInfinity(), std::strong_ordering::greater},
        {invalid, Time(0, 0), std::strong_ordering::equal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a <=> c.b, c.expected) << c.a.description() << " vs " << c.b.description();
        // Equality must agree with the three-way result, including for invalid times.
        EXPECT_EQ(c.a == c.b, c.expected == std::strong_ordering::equal) << c.a.description();
    }
}

TEST_F(TimeTest, MinAndMaxPickTheLimitsAsTheCameraSetUpUsesThem) {
    // An older device's limits: at most 1/5 s exposure, frame durations within [1/30, 1/5] s.
    EXPECT_EQ(std::min(Time(1, 2), Time(1, 5)), Time(1, 5));
    // With the limits of the comment above, max picks the longer frame duration, 1/30 s.
    EXPECT_EQ(std::max(Time(1, 60), Time(1, 30)), Time(1, 30));
    EXPECT_EQ(std::min(Time(1, 30), Time()), Time(1, 30)) << "an invalid time never wins a min";
}

TEST_F(TimeTest, SecondsOfEachKindOfTime) {
    // These seconds are compared exactly, as doubles.
    EXPECT_EQ(Time(1, 5).seconds(), 0.2);
    EXPECT_EQ(Time(14'000, 1'000'000'000).seconds(), 1.4e-05);
    EXPECT_TRUE(std::isnan(Time().seconds()));
    EXPECT_TRUE(std::isnan(Time(5, 0).seconds())) << "a timescale of 0 is invalid";
    EXPECT_EQ(Time::positiveInfinity().seconds(), INFINITY);
    EXPECT_EQ(Time::negativeInfinity().seconds(), -INFINITY);
}

TEST_F(TimeTest, FromSecondsKeepsDecimalExposureTimesAndPassesSpecialValuesThrough) {
    const double exposures[] = {0.001, 0.033308, 1.0 / 3.0, 0.0, 2.5e-05, 0.5};
    for (double s : exposures) {
        // At a nanosecond timescale, 0.001 s becomes 1,000,000 ticks.
        const Time t = Time::fromSeconds(s, 1'000'000'000);
        EXPECT_TRUE(t.isNumeric());
        // The tolerance is half a tick of the nanosecond timescale.
        EXPECT_NEAR(t.seconds(), s, 0.5e-9) << s;
    }
    // Decimal times of at most nine places come back as the very same double.
    EXPECT_EQ(Time::fromSeconds(0.001, 1'000'000'000).seconds(), 0.001);
    EXPECT_EQ(Time::fromSeconds(0.033308, 1'000'000'000).seconds(), 0.033308);
    EXPECT_FALSE(Time::fromSeconds(NAN, 1'000'000'000).isValid());
    // Infinities map to the matching infinite Time at any timescale.
    EXPECT_TRUE(Time::fromSeconds(INFINITY, 600).isPositiveInfinity());
    EXPECT_TRUE(Time::fromSeconds(-1e300, 600).isNegativeInfinity());
    // 1e12 s is 1e21 nanosecond ticks, more than INT64_MAX, which is about 9.22e18, so the result
    // is positive infinity.
    EXPECT_TRUE(Time::fromSeconds(1e12, 1'000'000'000).isPositiveInfinity()) << "beyond 64-bit ticks";
}

}  // namespace
