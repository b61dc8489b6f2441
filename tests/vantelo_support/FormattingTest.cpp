/*
 * Checks number and date formatting: NumberFormatter's locale separators, rounding modes and
 * fraction limits; the shared Formatters instances and the current locale; formatted() with
 * positive and negative decimal counts; jsonValue for non-finite numbers; and the record date
 * formatter in Zurich time. Each test gets its own TestEnvironment. setNow swaps the wall clock,
 * so DateUtil's helpers that read the current time see the chosen instant. Most checks are tables
 * run under SCOPED_TRACE, so a failing row names its input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/support/DateUtil.h"
#include "vantelo/support/Double.h"
#include "vantelo/support/Formatters.h"
#include "vantelo/support/NumberFormatter.h"

namespace vantelo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Seconds since 1970 of a UTC calendar time.
double utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would use the local zone. The offsets are
    // needed because tm counts years from 1900 and months from 0.
    return static_cast<double>(::timegm(&time));
}

class FormattingTest : public ::testing::Test {
protected:
    test::TestEnvironment env;

    void setNow(double secondsSince1970) {
        // The installed clock returns the same instant on every call.
        foundation::setWallClock([secondsSince1970] { return foundation::Date{secondsSince1970}; });
    }
};

TEST_F(FormattingTest, NumberFormatterFollowsTheLocaleWithoutGrouping) {
    struct Case {
        std::string locale;
        double value;
        std::string expected;
    };
    // Grouping is off, so 1234567 gets no separators. de_CH and de-CH both use a point, and an
    // unparsable locale falls back to a point. 0.00004 is below half of the fourth fraction digit
    // and prints as 0. Negative zero keeps its sign.
    const std::vector<Case> cases{
        {"en", 1234567.891234, "1234567.8912"}, {"de", 1234567.891234, "1234567,8912"},
        {"de_CH", 1234567.891234, "1234567.8912"}, {"de-CH", 1234567.891234, "1234567.8912"},
        {"fr", 0.5, "0,5"},                    {"ru", -2.25, "-2,25"},
        {"zh-Hans", 3.0, "3"},                 {"pt-BR", 10.1, "10,1"},
        {"en", nan, "NaN"},                    {"en", inf, "∞"},
        {"de", -inf, "-∞"},                    {"en", -0.0, "-0"},
        {"en", 0.00004, "0"},                  {"en", 1e20, "100000000000000000000"},
        {"not a locale at all", 1.5, "1.5"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.locale + " " + std::to_string(c.value));
        NumberFormatter formatter(c.locale);
        formatter.setMaximumFractionDigits(4);
        EXPECT_EQ(formatter.string(c.value), c.expected);
    }
}

TEST_F(FormattingTest, NumberFormatterRoundsHalfEvenUnlessToldOtherwise) {
    using Mode = NumberFormatter::RoundingMode;
    struct Case {
        Mode mode;
        int digits;
        double value;
        std::string expected;
    };
    // 0.125 and 0.375 are exact in binary, so they are true ties. Half-even sends them to 0.12 and
    // 0.38, and sends 2.5 to 2 and 3.5 to 4. The other modes are one row each for contrast.
    const std::vector<Case> cases{
        {Mode::halfEven, 2, 0.125, "0.12"}, {Mode::halfEven, 2, 0.375, "0.38"}, {Mode::halfEven, 0, 2.5, "2"},
        {Mode::halfEven, 0, -2.5, "-2"},    {Mode::halfEven, 0, 3.5, "4"},      {Mode::halfUp, 2, 0.125, "0.13"},
        {Mode::halfUp, 0, -2.5, "-3"},      {Mode::halfDown, 0, 2.5, "2"},      {Mode::up, 0, 2.1, "3"},
        {Mode::down, 0, -2.9, "-2"},        {Mode::ceiling, 0, -2.9, "-2"},     {Mode::floor, 0, -2.1, "-3"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.digits));
        NumberFormatter formatter("en");
        formatter.setMaximumFractionDigits(c.digits);
        formatter.setRoundingMode(c.mode);
        EXPECT_EQ(formatter.string(c.value), c.expected);
    }
    NumberFormatter padded("en");
    padded.setMinimumFractionDigits(2);
    EXPECT_EQ(padded.string(1.0), "1.00");
    EXPECT_EQ(padded.string(1.23456), "1.235");  // maximum stays 3, as on the platform
}

TEST_F(FormattingTest, SharedFormattersAreSetUpAsSpecified) {
    // Current locale: the interface language, English in tests.
    EXPECT_EQ(Formatters::number().localeIdentifier(), "en");
    EXPECT_EQ(Formatters::number().string(12345.678949), "12345.6789");
    // Both calls return the same address, so number() hands out one shared instance.
    EXPECT_EQ(&Formatters::number(), &Formatters::number());
    EXPECT_EQ(Formatters::deCH().string(0.1234567894), "0.123456789");
    EXPECT_EQ(Formatters::deCH().string(0.1234567895), "0.12345679");  // a tie of the shortest decimal form goes to the even digit
    EXPECT_EQ(Formatters::deCH().string(1234567.5), "1234567.5");
    // deCH keeps nine fraction digits, as the first line shows, so 1e-10 prints as 0.
    EXPECT_EQ(Formatters::deCH().string(1e-10), "0");
}

TEST_F(FormattingTest, CurrentLocaleIsTheInterfacesLanguageWithTheDevicesRegion) {
    // The device value supplies only the region; the language part stays that of the interface.
    foundation::UserDefaults::standard().setDeviceValue("AppleLocale", foundation::PropertyValue("de_CH"));
    EXPECT_EQ(Formatters::currentLocaleIdentifier(), "en_CH") << "the interface runs in English";
    // nullopt removes the device value, leaving just the language.
    foundation::UserDefaults::standard().setDeviceValue("AppleLocale", std::nullopt);
    EXPECT_EQ(Formatters::currentLocaleIdentifier(), "en");
}

TEST_F(FormattingTest, SharedFormatterIsCreatedOnceAcrossThreads) {
    NumberFormatter* seen[2] = {nullptr, nullptr};
    // Both threads reach number() at about the same time and must get the same instance.
    std::thread first([&] { seen[0] = &Formatters::number(); });
    std::thread second([&] { seen[1] = &Formatters::number(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(FormattingTest, FormattedWithDecimalsIsFixedPointInTheLocale) {
    struct Case {
        double value;
        int decimals;
        std::string locale;
        std::string expected;
    };
    // formatted() rounds the binary value. 2.675 is stored slightly below itself and gives 2.67.
    // 0.125, 0.5 and 1.5 are true ties and go to the even digit. -0.001 keeps its minus as -0,00.
    // 0.1 at 20 decimals shows its binary expansion. Non-finite values are written nan, inf and
    // -inf.
    const std::vector<Case> cases{
        {3.14159, 2, "de", "3,14"},  {3.14159, 2, "en", "3.14"},   {3.14159, 2, "de_CH", "3.14"},
        {3.14159, 0, "de", "3"},     {0.5, 0, "en", "0"},          {1.5, 0, "en", "2"},
        {2.675, 2, "en", "2.67"},    {0.125, 2, "en", "0.12"},     {-0.001, 2, "fr", "-0,00"},
        {1234567.5, 1, "de", "1234567,5"}, {1e21, 0, "en", "1000000000000000000000"},
        {0.1, 20, "en", "0.10000000000000000555"},
        {nan, 2, "en", "nan"},       {inf, 2, "de", "inf"},         {-inf, 0, "en", "-inf"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.decimals) + " " + c.locale);
        EXPECT_EQ(formatted(c.value, c.decimals, c.locale), c.expected);
    }
    EXPECT_EQ(formatted(2.5, 1), "2.5");  // the current locale: English here
    EXPECT_EQ(formatted(1.0, 5000, "en").size(), 1102u);  // capped, never an overflow
}

TEST_F(FormattingTest, FormattedWithNegativeDecimalsRoundsHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        std::string expected;
    };
    // Negative decimals round to tens, hundreds and so on, half away from zero: 45 → 50, -45 →
    // -50, 149 → 100. At -400 the unit is beyond any double, so 44 gives 0. 1e300 in units of
    // 1e299 is 10 units, a 1 followed by 300 zeros. Non-finite values come out as NaN and ∞, not
    // as with positive decimals.
    const std::vector<Case> cases{
        {44, -1, "40"},       {45, -1, "50"},       {-45, -1, "-50"},  {-44, -1, "-40"},
        {12345, -2, "12300"}, {12350, -2, "12400"}, {149, -2, "100"},  {150, -2, "200"},
        {4, -1, "0"},         {5, -1, "10"},        {nan, -1, "NaN"},  {inf, -2, "∞"},
        {44, -400, "0"},      {-inf, -400, "-∞"},   {1e300, -299, "1" + std::string(300, '0')},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.decimals));
        EXPECT_EQ(formatted(c.value, c.decimals), c.expected);
    }
    // With the shared formatter switched to German, 1230 is still written with no separator.
    Formatters::number().setLocaleIdentifier("de");
    EXPECT_EQ(formatted(1234.5, -1), "1230");
}

TEST_F(FormattingTest, JsonValueKeepsNonFiniteNumbersAsTexts) {
    EXPECT_EQ(jsonValue(1.5), nlohmann::json(1.5));
    EXPECT_TRUE(jsonValue(1.5).is_number());
    // -0.0 stays a number and keeps its sign when dumped.
    EXPECT_EQ(jsonValue(-0.0).dump(), "-0.0");
    EXPECT_EQ(jsonValue(inf), nlohmann::json("inf"));
    EXPECT_EQ(jsonValue(-inf), nlohmann::json("-inf"));
    EXPECT_EQ(jsonValue(nan), nlohmann::json("NaN"));
    // Inside an object the text form is dumped as a quoted string, which keeps the output valid
    // JSON, since JSON has no NaN.
    EXPECT_EQ(nlohmann::json({{"lux", jsonValue(nan)}}).dump(), R"({"lux":"NaN"})");
}

TEST_F(FormattingTest, RecordDatesAreZurichTimeAcrossTheYearAndBothClockChanges) {
    struct Case {
        double instant;
        std::string record;
    };
    const std::vector<Case> cases{
        {utc(2024, 12, 31, 23, 30, 0), "2025-01-01T00:30:00"},  // winter: UTC+1, a new year in Zurich
        {utc(2024, 7, 1, 12, 0, 0), "2024-07-01T14:00:00"},     // summer: UTC+2
        {utc(2024, 3, 31, 0, 59, 59), "2024-03-31T01:59:59"},   // the last second before the spring change
        {utc(2024, 3, 31, 1, 0, 0), "2024-03-31T03:00:00"},     // 02:00 never happens
        {utc(2024, 10, 27, 0, 59, 59), "2024-10-27T02:59:59"},  // the first 02:59:59
        {utc(2024, 10, 27, 1, 0, 0), "2024-10-27T02:00:00"},    // the hour repeats
        {utc(1970, 1, 1, 0, 0, 0), "1970-01-01T01:00:00"},
        {utc(2024, 2, 29, 22, 59, 59) + 0.999, "2024-02-29T23:59:59"},  // fractions are cut, not rounded
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.record);
        // setNow is needed because datePart and currentDay read the wall clock, while the
        // formatter is given the instant directly.
        setNow(c.instant);
        EXPECT_EQ(DateUtil::recordDateFormatter()->string(foundation::Date{c.instant}), c.record);
        auto [day, time] = DateUtil::datePart();
        // Joined at a T, the two parts of datePart must give the whole record.
        EXPECT_EQ(day + "T" + time, c.record);
        EXPECT_EQ(DateUtil::currentDay(), c.record.substr(0, 10));
    }
}

TEST_F(FormattingTest, RecordDateFormatterIsANewGregorianFormatterEachTime) {
    auto first = DateUtil::recordDateFormatter();
    auto second = DateUtil::recordDateFormatter();
    // Each call builds a new formatter, so changing one cannot affect the next.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->dateFormat(), "yyyy-MM-dd'T'HH:mm:ss");
    EXPECT_EQ(first->timeZone(), "Europe/Zurich");
    // Digits and the 24-hour clock never follow the user's locale.
    foundation::UserDefaults::standard().setDeviceValue("AppleLocale", foundation::PropertyValue("ar_EG"));
    EXPECT_EQ(first->string(foundation::Date{utc(2024, 5, 1, 12, 3, 22)}), "2024-05-01T14:03:22");
}

TEST_F(FormattingTest, UnknownTimeZoneWritesUtcAndSaysSo) {
    DateFormatter formatter;
    formatter.setDateFormat("HH:mm");
    formatter.setTimeZone("Mars/Olympus_Mons");
    EXPECT_EQ(formatter.string(foundation::Date{utc(2024, 5, 1, 12, 3, 22)}), "12:03");
    // Only that something was logged is checked, not what the line says.
    EXPECT_FALSE(env.logLines().empty());
}

}  // namespace
}  // namespace vantelo
