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

TEST(RemoteCommandTest, SplitsAtEveryEqualsSignAndUpperCasesTheCommandOnly) {
    struct Row {
        std::string text;
        std::string command;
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

TEST(RemoteCommandTest, ReadsFloatingPointNumbersStrictly) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        std::string text;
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
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto value = parseFloatingPoint(row.text);
        ASSERT_EQ(value.has_value(), row.value.has_value());
        if (!value) continue;
        if (std::isnan(*row.value)) {
            EXPECT_TRUE(std::isnan(*value));
        } else {
            EXPECT_EQ(*value, *row.value);
        }
    }
    EXPECT_EQ(parseSinglePrecision("1e300"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(parseSinglePrecision("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(parseSinglePrecision("50"), 50.0f);
}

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

    EXPECT_EQ(parseFlag(std::string("TRUE")), true);
    EXPECT_EQ(parseFlag(std::string("false")), false);
    EXPECT_EQ(parseFlag(std::string("yes")), std::nullopt);
    EXPECT_EQ(parseFlag(std::string("")), std::nullopt);
    EXPECT_EQ(parseFlag(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vantelo
