/*
 * Tests the number and text helpers: describe, parseDouble, formatString, which fills printf-style
 * placeholders without printf, and Bundle::matchLanguage. Each test is a table of inputs and
 * expected outputs, checked in one loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/StringFormat.h"

using namespace foundation;

namespace {

// Whole values keep a trailing .0. Exponent form starts below 1e-4 and at 1e16, while
// 9007199254740992, which is 2 to the 53rd, still prints in full.
TEST(NumberTextTest, DescribesDoublesAsThePlatformPrintsThem) {
    const std::pair<double, const char*> cases[] = {
        {187.5, "187.5"},
        {120.0, "120.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000012345, "1.2345e-05"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {-2.5, "-2.5"},
        {657.608695652174, "657.608695652174"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (auto& [value, text] : cases) EXPECT_EQ(describe(value), text) << value;
}

// A float gets the shortest digits that identify it as a float, so 2.2f gives 2.2 rather than the
// digits of its double value.
TEST(NumberTextTest, DescribesFloatsWithTheirOwnShortestDigits) {
    EXPECT_EQ(describe(2.2f), "2.2");
    EXPECT_EQ(describe(1e9f), "1e+09");
    EXPECT_EQ(describe(16777216.0f), "16777216.0");
    EXPECT_EQ(describe(0.1f), "0.1");
}

// Spaces or letters around the number reject the text, and 1e999 overflows to infinity rather than
// failing.
TEST(NumberTextTest, ParsesOnlyWholeNumbers) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12", 12.0}, {"-1.5", -1.5}, {"+3", 3.0}, {"1e3", 1000.0}, {"187.5", 187.5}, {".5", 0.5},
        {"", std::nullopt}, {" 12", std::nullopt}, {"12 ", std::nullopt}, {"12abc", std::nullopt},
        {"--1", std::nullopt}, {"+", std::nullopt}, {"1e999", std::numeric_limits<double>::infinity()},
    };
    for (auto& [text, value] : cases) EXPECT_EQ(parseDouble(text), value) << text;
    EXPECT_TRUE(std::isnan(*parseDouble("nan")));
}

// A missing argument or an out-of-range position gives empty text, and %s, %n and %x are left as
// written. 18.25 is exact in binary, so 18.2 shows a tie rounding to the even digit.
TEST(StringFormatTest, FillsPlaceholdersWithoutPrintf) {
    struct Case {
        const char* format;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"%@ lux", {std::string("120")}, "120 lux"},
        {"%2$@ before %1$@", {std::string("a"), std::string("b")}, "b before a"},
        {"%d%% of %@", {std::int64_t{50}, std::string("x")}, "50% of x"},
        {"%ld items", {std::int64_t{3}}, "3 items"},
        {"%.1f h", {18.25}, "18.2 h"},
        {"%@ and %@", {std::string("only")}, "only and "},
        {"%s %n %x stay", {}, "%s %n %x stay"},
        {"%5$@", {std::string("a")}, ""},
        {"%@", {2.5}, "2.5"},
        {"trailing %", {}, "trailing %"},
    };
    for (auto& c : cases) EXPECT_EQ(formatString(c.format, c.arguments), c.expected) << c.format;
}

// A translation is outside input: no placeholder in it may throw or convert out of range.
TEST(StringFormatTest, OutlandishPlaceholdersGiveSoundText) {
    struct Case {
        const char* format;
        FormatArgument argument;
        std::string expected;
    };
    // %d of a double prints the whole part in full and truncates -0.5 to 0.
    const Case cases[] = {
        {"[%99999999999$@]", std::string("a"), "[]"},
        {"[%99999999999999999999999$@]", std::string("a"), "[]"},
        {"%.99999999999f", 0.5, "0.5" + std::string(99, '0')},
        {"%.f", 2.5, "2"},
        {"%d", 0x1p70, "1180591620717411303424"},
        {"%d", -1e19, "-10000000000000000000"},
        {"%d", -0.5, "0"},
        {"%d", -std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (auto& c : cases) EXPECT_EQ(formatString(c.format, {c.argument}), c.expected) << c.format;
    // 1e300 prints as the exact integer value of the double: 301 digits, whose leading digits are
    // not 1 followed by zeros.
    const std::string huge = formatString("%d", {1e300});
    EXPECT_EQ(huge.size(), 301u);
    EXPECT_EQ(huge.substr(0, 22), "1000000000000000052504");
}

TEST(BundleTest, MatchesPreferredLanguagesToLocalisations) {
    // de-CH gives de, an unmatched entry such as it is skipped for a later one, case and
    // underscores do not matter, and zh-TW and zh-HK give zh-Hant.
    const std::vector<std::string> available{"de", "en", "es", "fr", "pt", "ru", "zh-Hans", "zh-Hant"};
    const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
        {{"de-CH", "en"}, "de"},
        {{"it", "fr-FR"}, "fr"},
        {{"pt-BR"}, "pt"},
        {{"zh-Hans-CN"}, "zh-Hans"},
        {{"zh-TW"}, "zh-Hant"},
        {{"zh-HK"}, "zh-Hant"},
        {{"zh_CN"}, "zh-Hans"},
        {{"EN-us"}, "en"},
        {{"it", "ja"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (auto& [preferred, expected] : cases) EXPECT_EQ(Bundle::matchLanguage(preferred, available), expected);
}

}  // namespace
