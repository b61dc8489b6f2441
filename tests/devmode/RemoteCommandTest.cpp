/*
 * Table-driven checks of the remote command parser and its strict readers for numbers and flags.
 * Each row pairs an input text with the expected result, and SCOPED_TRACE or a streamed message
 * names the failing row. The parser splits the text into a command and an optional argument and
 * upper-cases only the command. The number readers accept only the whole string in the listed
 * forms. A value too large or too small for the type still gives a result: it rounds to an
 * infinity or a signed zero. Anything with spaces, separators or an unfinished token gives
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "vantelo/devmode/RemoteCommand.h"

namespace vantelo {
namespace {

// The rows show that text after a second equals sign is dropped ("FPS=5=7" gives "5"), that case
// mapping uses full Unicode rules ("straße" becomes "STRASSE"), and that a byte that is not valid
// UTF-8 becomes the replacement character U+FFFD.
TEST(RemoteCommandTest, SplitsAtEveryEqualsSignAndUpperCasesTheCommandOnly) {
    struct Row {
        std::string text;
        std::string command;
        // nullopt means the text had no equals sign, while "FPS=" gives an empty string; command
        // handlers tell these two cases apart in their replies.
        std::optional<std::string> argument;
    };
    const std::vector<Row> rows = {
        {"log=Lamp A", "LOG", "Lamp A"},
        {"hold", "HOLD", std::nullopt},
        {"FPS=5=7", "FPS", "5"},
        {"Calibrate=1200.5", "CALIBRATE", "1200.5"},
        {"FPS=", "FPS", ""},
        {"=5", "", "5"},
        {"", "", std::nullopt},
        {"stra\u00dfe=x", "STRASSE", "x"},
        {"a\xff=b", "A\uFFFD", "b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = RemoteCommand::parse(row.text);
        EXPECT_EQ(parsed.command, row.command);
        EXPECT_EQ(parsed.argument, row.argument);
    }
}

// Decimal and hexadecimal forms, with an optional sign and exponent, and inf, infinity and nan in
// any case are accepted. A NaN with a payload, a partial word such as "infin", a hexadecimal
// prefix with no digits, and any surrounding space or trailing character are refused.
TEST(RemoteCommandTest, ReadsFloatingPointNumbersStrictly) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        std::string text;
        // NaN never compares equal to itself, so such rows are recognised by isnan when they are
        // checked.
        std::optional<double> value;  // NaN for a NaN
    };
    const std::vector<Row> rows = {
        {"1200.5", 1200.5}, {"-3", -3}, {"+2.5e2", 250}, {".5", 0.5}, {"5.", 5}, {"1E-3", 0.001},
        {"inf", inf}, {"-Infinity", -inf}, {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"0x1p10", 1024}, {"0X1.8", 1.5}, {"-0x.8p1", -1}, {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0},
        {"", std::nullopt}, {" 500", std::nullopt}, {"500 ", std::nullopt}, {"5,0", std::nullopt},
        {"1e", std::nullopt}, {"e5", std::nullopt}, {".", std::nullopt}, {"+-1", std::nullopt},
        {"--1", std::nullopt}, {"1..2", std::nullopt}, {"nan(1)", std::nullopt}, {"infin", std::nullopt},
        {"0x", std::nullopt}, {"0xg", std::nullopt}, {"0xnan", std::nullopt}, {"0x1p", std::nullopt},
        {"1e3]", std::nullopt}, {"\u0661", std::nullopt}, {"1_000", std::nullopt},
        // Beyond the range by the value, not by the exponent's sign, as strtod reads them.
        {"0." + std::string(400, '0') + "1", 0.0}, {"-0." + std::string(400, '0') + "1", -0.0},
        {"1" + std::string(400, '0') + "e-10", inf}, {"1" + std::string(400, '0') + "e-100", 1e300},
        {"0." + std::string(300, '0') + "1e400", 1e99}, {"1e-320", 1e-320},
        {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()}, {"2.4703282292062327e-324", 0.0},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()}, {"1.7976931348623159e308", inf},
        {"0x1p-1074", std::numeric_limits<double>::denorm_min()}, {"0x1p-1076", 0.0}, {"0x1p1024", inf},
        {"0x1" + std::string(300, '0') + "p-1200", 0x1p0}, {"1e-99999999999999999999", 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto value = parseFloatingPoint(row.text);
        // An ASSERT, so that a row expecting a value never dereferences an empty result; refused
        // inputs then skip the value checks.
        ASSERT_EQ(value.has_value(), row.value.has_value());
        if (!value) continue;
        if (std::isnan(*row.value)) {
            EXPECT_TRUE(std::isnan(*value));
        } else {
            EXPECT_EQ(*value, *row.value);
            // The sign is checked on its own because -0.0 == 0.0; this is how the row with "-0."
            // followed by 400 zeros is shown to give negative zero.
            EXPECT_EQ(std::signbit(*value), std::signbit(*row.value));
        }
    }
    // Single precision rounds once, as strtof does: not to a double first.
    struct SingleRow {
        std::string text;
        float value;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The ten-digit-plus row lies just above the midpoint 1 + 2^-24 between 1.0f and the next
    // float. Rounding first to double lands exactly on that midpoint, and ties-to-even would then
    // give 1.0f. Rounding once gives the next float.
    const std::vector<SingleRow> singles = {
        {"1e300", infinity}, {"-1e39", -infinity}, {"50", 50.0f},
        {"3.4028235e38", std::numeric_limits<float>::max()}, {"3.4028236e38", infinity},
        {"1.0000000596046447753906250000000001", std::nextafter(1.0f, 2.0f)},
        {"1e-45", std::numeric_limits<float>::denorm_min()}, {"1e-46", 0.0f},
        {"0." + std::string(400, '0') + "1", 0.0f}, {"1" + std::string(400, '0') + "e-10", infinity},
    };
    // Exact float equality is intended here: each row names the one float that correct rounding
    // must give.
    for (const auto& row : singles) EXPECT_EQ(parseSinglePrecision(row.text), row.value) << row.text;
}

// Integers are decimal only, with an optional sign and leading zeros, over the full int64 range.
// One past INT64_MAX is refused rather than clamped, and a decimal point or a hexadecimal prefix
// is refused too.
TEST(RemoteCommandTest, ReadsIntegersAndFlagsStrictly) {
    struct Row {
        std::string text;
        std::optional<std::int64_t> value;
    };
    const std::vector<Row> rows = {
        {"5", 5}, {"+5", 5}, {"-5", -5}, {"05", 5},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {" 5", std::nullopt},
        {"5.0", std::nullopt}, {"0x5", std::nullopt}, {"+-5", std::nullopt}, {"5 ", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(parseInteger(row.text), row.value) << row.text;

    // parseFlag takes an optional string: true and false match in any case, while any other word,
    // the empty string and a missing argument all give nullopt.
    EXPECT_EQ(parseFlag(std::string("TRUE")), true);
    EXPECT_EQ(parseFlag(std::string("false")), false);
    EXPECT_EQ(parseFlag(std::string("yes")), std::nullopt);
    EXPECT_EQ(parseFlag(std::string("")), std::nullopt);
    EXPECT_EQ(parseFlag(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vantelo
