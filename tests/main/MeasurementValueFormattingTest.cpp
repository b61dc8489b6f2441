/*
 * Checks the text that the measurement formatters give for PPFD, DLI, colour temperature,
 * illuminance in lux and foot-candles, and daily light hours, against tables of inputs and
 * expected strings. Each table-driven test runs its cases through one formatter and streams the
 * input into the failure message so that a failing row names its value. Where a test changes
 * process-wide state, it relaunches the fixture's environment for each iteration. These are the
 * device language and the crash reporter's record.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/analytics/CrashReporter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/MeasurementValueFormatting.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/support/IlluminanceUnit.h"

namespace vantelo {
namespace {

// Any missing reading must give an empty string. Negating this constant flips only its sign bit,
// and that negated NaN must give the same empty text.
constexpr double kFormattingNaN = std::numeric_limits<double>::quiet_NaN();
// Lies above every upper cap. Its negation must fall under the colour temperature's lower cap, and
// light hours report it as invalid.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A NaN with another payload and the sign bit set: any NaN means "no value".
const double kOtherNaN = std::bit_cast<double>(std::uint64_t{0xFFF0000000000123});

// One input and the exact string its formatter must return, with nothing trimmed or compared
// loosely.
struct Case {
    double value;
    std::string expected;
};

// Holds the environment that the language and error-report tests relaunch between iterations, so
// that each one starts fresh.
class MeasurementValueFormattingTest : public ::testing::Test {
protected:
    test::TestEnvironment environment;
};

// The cap is checked before rounding, so 2999.99 gives "3000" without the ">". Below the cap, the
// bands are closed at their upper ends: 10.0001 is a whole number but 10 keeps one decimal, and 1
// and 0.1 move down one more band each. Anything at or under 0.1, including 0, shows three
// decimals.
TEST_F(MeasurementValueFormattingTest, PpfdCapsAndDecimalSteps) {
    const std::vector<Case> cases = {
        {kInf, ">3000"},      {1e300, ">3000"},     {3000, ">3000"},      {2999.99, "3000"},
        {10.0001, "10"},      {10, "10.0"},         {1.0001, "1.0"},      {1, "1.00"},
        {0.1001, "0.10"},     {0.1, "0.100"},       {0.0004, "0.000"},    {0, "0.000"},
        {5.3, "5.3"},         {kFormattingNaN, ""},           {-kFormattingNaN, ""},          {kOtherNaN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(formatPpfdValue(c.value), c.expected) << c.value;
}

// DLI has the same cap as PPFD but one band more. Above 100 it shows whole numbers, and 100 down
// to just over 10 shows one decimal. At 10 and below it never shows more than two decimals, so
// 0.004 becomes "0.00".
TEST_F(MeasurementValueFormattingTest, DliCapsAndDecimalSteps) {
    const std::vector<Case> cases = {
        {kInf, ">3000"},   {3000, ">3000"},   {2999.9, "3000"},  {100.01, "100"},
        {100, "100.0"},    {10.01, "10.0"},   {10, "10.00"},     {1, "1.00"},
        {0.004, "0.00"},   {0, "0.00"},       {kFormattingNaN, ""},        {kOtherNaN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDliValue(c.value), c.expected) << c.value;
}

// Between the two caps, values round to the nearest 50, with halves going up: 1775 gives 1800,
// while 1774.99 gives 1750. A value just over the lower cap, 1700.1, rounds to a plain "1700".
TEST_F(MeasurementValueFormattingTest, CctCapsBothWaysAndStepsOfFifty) {
    const std::vector<Case> cases = {
        {kInf, ">12000"},  {12000, ">12000"}, {11999.9, "12000"}, {11975, "12000"},
        {1775, "1800"},    {1774.99, "1750"}, {1725, "1750"},     {1724.9, "1700"},
        {1700.1, "1700"},  {1700, "<1700"},   {0, "<1700"},       {-kInf, "<1700"},
        {kFormattingNaN, ""},        {kOtherNaN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(formatCctValue(c.value), c.expected) << c.value;
}

// By this table, 30500 rounds to thousands, 1250 to hundreds and 125 to tens, each with halves
// going up. At 100 and 1000 the result is a whole number with no decimals, and 10 and below keep
// the same decimal bands as PPFD.
TEST_F(MeasurementValueFormattingTest, LuxIsCappedAndRoundedToThousandsHundredsAndTens) {
    const std::vector<Case> cases = {
        {kInf, ">200000"},   {200000, ">200000"}, {199999, "200000"},  {31234, "31000"},
        {30500, "31000"},    {31500, "32000"},    {30000.5, "30000"},  {30000, "30000"},
        {1250, "1300"},      {1234.5, "1200"},    {1000.1, "1000"},    {1000, "1000"},
        {125, "130"},        {123.4, "120"},      {100.1, "100"},      {100, "100"},
        {99.95, "100"},      {10, "10.0"},        {1, "1.00"},         {0.1, "0.100"},
        {0, "0.000"},        {kFormattingNaN, ""},          {kOtherNaN, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, c.value, false), c.expected) << c.value;
}

// The same formatter caps foot-candles at 18500 instead of 200000. 18450 rounds to hundreds and
// reaches "18500" without the ">".
TEST_F(MeasurementValueFormattingTest, FootCandlesHaveTheirOwnCap) {
    const std::vector<Case> cases = {
        {kInf, ">18500"}, {200000, ">18500"}, {18500, ">18500"}, {18499, "18500"},
        {18450, "18500"}, {1250, "1300"},     {50, "50"},        {kFormattingNaN, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::FC, c.value, false), c.expected) << c.value;
}

TEST_F(MeasurementValueFormattingTest, IlluminanceWithRoundingDisabledKeepsTheDecimalSteps) {
    const std::vector<Case> cases = {
        {31234.4, "31234"}, {1234.4, "1234"}, {123.4, "123"}, {10, "10.0"},
        {0.5, "0.50"},      {200000, ">200000"}, {kFormattingNaN, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, c.value, true), c.expected) << c.value;
    EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::FC, 18500, true), ">18500");
}

// The device (and so the app) set to one language: its decimal separator shows in the readings
// with decimals; whole numbers and capped texts never get a separator of any kind, even in the
// languages that group thousands with a space or a point.
TEST_F(MeasurementValueFormattingTest, ReadingsFollowTheLanguagesDecimalSeparator) {
    // A language key and the decimal separator expected in readings under it.
    struct LanguageCase {
        std::string language;
        std::string separator;
    };
    const std::vector<LanguageCase> languages = {
        {"en", "."}, {"de", ","}, {"fr", ","}, {"ru", ","}, {"pt", ","}, {"es", ","}, {"zh-Hans", "."},
    };
    for (const auto& [language, separator] : languages) {
        SCOPED_TRACE(language);
        // Each language starts in a fresh environment. The assertion below ends the iteration if
        // the app did not take the language up, so no later check judges the wrong language.
        environment.relaunch();
        // The language is written as a one-entry AppleLanguages list, as the device would hold it.
        foundation::UserDefaults::standard().setDeviceValue(
            "AppleLanguages", foundation::PropertyValue(foundation::PropertyArray{foundation::PropertyValue(language)}));
        ASSERT_EQ(LocaleService::shared().appLanguage().key, language);

        EXPECT_EQ(formatPpfdValue(5.3), "5" + separator + "3");
        EXPECT_EQ(formatPpfdValue(0.1), "0" + separator + "100");
        EXPECT_EQ(formatDliValue(10), "10" + separator + "00");
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, 0.5, false), "0" + separator + "50");
        // These values lie above the decimal bands. A thousands grouping would show up here as a
        // space or a point, so they are compared with plain digits.
        EXPECT_EQ(formatPpfdValue(2500), "2500");
        EXPECT_EQ(formatPpfdValue(3000), ">3000");
        EXPECT_EQ(formatCctValue(5000), "5000");
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, 31234, false), "31000");
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, 199999, false), "200000");
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, 31234.4, true), "31234");
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::LUX, 200000, false), ">200000");
        // 12345 foot-candles is under that unit's cap and rounds to hundreds.
        EXPECT_EQ(formatIlluminanceValue(IlluminanceUnit::FC, 12345, false), "12300");
    }
}

// Quarters follow the whole hours as ¼, ½ or ¾, and a leading 0 is kept, as in "0¼".
TEST_F(MeasurementValueFormattingTest, LightHoursWriteQuarterHours) {
    const std::vector<Case> cases = {
        {18, "18"},   {17.75, "17¾"}, {0.25, "0¼"}, {12.5, "12½"},
        {0, "0"},     {24, "24"},     {-2, "-2"},
        // The largest values that still convert to a 64-bit integer.
        {9223372036854774784.0, "9223372036854774784"},
        {-9223372036854775808.0, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDliHours(c.value), c.expected) << c.value;
    // Every valid input above must leave the crash reporter without a line.
    EXPECT_TRUE(analytics::CrashReporter::shared().lines().empty());
}

// Hours that are not a whole number of quarters give no text and exactly one error report each;
// values no 64-bit integer can hold never reach the integer conversion.
TEST_F(MeasurementValueFormattingTest, LightHoursThatAreNotQuartersAreReported) {
    // Each row pairs an input with the tail of its error text. 17.3 minus 17 is not exact in
    // binary, so the reported fraction carries its rounding error. A negative quarter is rejected
    // too. NaN, the infinities, 2^63 and the next double below -2^63 fail the hours check instead,
    // and are printed in shortest round-trip form.
    const std::vector<Case> cases = {
        {17.3, "invalid fraction '0.3000000000000007'"},
        {0.1, "invalid fraction '0.1'"},
        {24.125, "invalid fraction '0.125'"},
        {-0.25, "invalid fraction '-0.25'"},
        {kFormattingNaN, "invalid hours 'nan'"},
        {kInf, "invalid hours 'inf'"},
        {-kInf, "invalid hours '-inf'"},
        {9223372036854775808.0, "invalid hours '9.223372036854776e+18'"},
        {-9223372036854777856.0, "invalid hours '-9.223372036854778e+18'"},
        {1e300, "invalid hours '1e+300'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Relaunching empties the crash reporter, so the checks below see only this case's line
        // and recorded error.
        environment.relaunch();
        EXPECT_EQ(formatDliHours(c.value), "");
        auto& crashReporter = analytics::CrashReporter::shared();
        EXPECT_EQ(crashReporter.lines(),
                  std::vector<std::string>{"❌ Error: DLI hrs fraction must be dividable by ¼ " + c.expected});
        // Each case records one error, with exactly this domain and code.
        const std::vector<analytics::CrashReporter::RecordedError> recorded = {{"vantelo.error", 9904}};
        EXPECT_EQ(crashReporter.recordedErrors(), recorded);
    }
}

}  // namespace
}  // namespace vantelo
