// The command line as a Linux user writes it: options with a separate or an attached value,
// errors for options nobody knows, bare words for the application, model names in any case.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/DeviceEmulation.h"
#include "app/MessageText.h"
#include "app/ProgramOptions.h"
#include "platform/device/ModelCatalogue.h"
#include "tests/support/TestEnvironment.h"

namespace app {
namespace {

// A fixture only so that each test here runs inside a TestEnvironment of its own, which lives as
// long as the test does.
struct CommandLineTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
};

TEST_F(CommandLineTest, OptionsTakeTheirValueSeparatelyOrAfterAnEqualsSign) {
    // An empty optional means the option must stay unset after parsing; help defaults to false, so
    // only the two help cases name it.
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> seconds;
        std::optional<std::string> device;
        std::optional<std::string> frames;
        bool help = false;
    };
    // Traced: "--frames=a=b.json" keeps "a=b.json", so only the first "=" splits name from value;
    // "--device" takes the next word as its value even when it starts with dashes, leaving seconds
    // unset; bare words before an option are passed over while "--seconds 2" still counts; after
    // "--" no word is read as an option, so even "--fast" is no error there.
    const std::vector<Case> cases = {
        {{"--seconds", "5"}, 5, {}, {}},
        {{"--seconds=5"}, 5, {}, {}},
        {{"--device=iPhone 14", "--frames=a=b.json"}, {}, "iPhone 14", "a=b.json"},
        {{"--device", "--seconds=3"}, {}, "--seconds=3", {}},  // a value may begin with dashes
        {{"automated-screenshots", "(de)", "-", "--seconds", "2"}, 2, {}, {}},
        {{"--", "--seconds", "-x", "--fast"}, {}, {}, {}},  // after "--", words for the application
        {{"-h"}, {}, {}, {}, true},
        {{"--help"}, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto parsed = ProgramOptions::parse(c.arguments);
        // On a refusal the variant holds the message, streamed here so a failing case shows why it
        // was refused.
        ASSERT_TRUE(std::holds_alternative<ProgramOptions>(parsed)) << std::get<std::string>(parsed);
        const auto& options = std::get<ProgramOptions>(parsed);
        EXPECT_EQ(options.seconds, c.seconds);
        EXPECT_EQ(options.deviceName, c.device);
        // framesFile is a path, so it becomes its string or nullopt before it is compared with the
        // expected text.
        EXPECT_EQ(options.framesFile ? std::optional(options.framesFile->string()) : std::nullopt, c.frames);
        EXPECT_EQ(options.help, c.help);
    }
}

TEST_F(CommandLineTest, TheSimulatedLuxMeterReadsAPlainIlluminance) {
    // Read as the console reads its numbers.
    const std::pair<std::string, double> cases[] = {{"0", 0},       {"432.1", 432.1}, {"200000", 200000},
                                                    {"007", 7},     {"1e5", 100000},  {"2.5E3", 2500}};
    // Exact double equality: each text is a plain decimal or exponent form, so "2.5E3" gives 2500,
    // "1e5" gives 100000 and "007" gives 7, leading zeros ignored.
    for (const auto& [value, lux] : cases) {
        const auto parsed = ProgramOptions::parse({"--lux-meter-sim", value});
        ASSERT_TRUE(std::holds_alternative<ProgramOptions>(parsed)) << value;
        EXPECT_EQ(std::get<ProgramOptions>(parsed).luxMeterSimLux, lux) << value;
    }
    // With no arguments the parse succeeds, so std::get cannot throw here, and luxMeterSimLux
    // stays empty.
    EXPECT_FALSE(std::get<ProgramOptions>(ProgramOptions::parse({})).luxMeterSimLux) << "no meter without the option";
}

TEST_F(CommandLineTest, UnknownOrIncompleteOptionsAreErrors) {
    // Each message is a prefix of the error: "--seconds=0" must begin "--seconds needs a whole
    // number" and the rest is free, while "--seconds=" pins the whole range 1 to 31536000. An
    // unknown name is reported without its "=value" ("--sec=3" as "--sec"). 200000 lux passes
    // above, but 200001, 3e5, hex, nan, inf and a leading blank are refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fast"}, "unknown option \"--fast\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"-AppleLanguages", "(de)"}, "unknown option \"-AppleLanguages\""},
        {{"--sec=3"}, "unknown option \"--sec\""},
        {{"---seconds", "3"}, "unknown option \"---seconds\""},
        {{"--\x1b[2J"}, "unknown option \"--\\x1b[2J\""},  // shown, not obeyed by the terminal
        {{"--help=yes"}, "--help takes no value"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds="}, "--seconds needs a whole number from 1 to 31536000, not \"\""},
        {{"--seconds=0"}, "--seconds needs a whole number"},
        {{"--frames="}, "--frames needs a file"},
        {{"--device="}, "--device needs a model name"},
        {{"--lux-meter-sim"}, "--lux-meter-sim needs a value"},
        {{"--lux-meter-sim=-1"}, "--lux-meter-sim needs an illuminance in lux from 0 to 200000, not \"-1\""},
        {{"--lux-meter-sim=nan"}, "--lux-meter-sim needs an illuminance"},
        {{"--lux-meter-sim=inf"}, "--lux-meter-sim needs an illuminance"},
        {{"--lux-meter-sim=0x10"}, "--lux-meter-sim needs an illuminance"},
        {{"--lux-meter-sim=3e5"}, "--lux-meter-sim needs an illuminance"},
        {{"--seconds=2.5"}, "--seconds needs a whole number"},
        {{"--lux-meter-sim=200001"}, "--lux-meter-sim needs an illuminance"},
        {{"--lux-meter-sim= 5"}, "--lux-meter-sim needs an illuminance"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const auto parsed = ProgramOptions::parse(arguments);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        // rfind(message, 0) can only return 0 when the error starts with message, so this is a
        // prefix test; any other start gives npos.
        EXPECT_EQ(std::get<std::string>(parsed).rfind(message, 0), 0u) << std::get<std::string>(parsed);
    }
}

TEST_F(CommandLineTest, QuotedTextShowsWhatATerminalWouldObeyOrCouldNotShowAsEscapes) {
    // Well-formed UTF-8 stays as its bytes, U+00A0 included; a control byte, a two-byte C1 control
    // and every byte of an ill-formed sequence (cut short, overlong, surrogate, above U+10FFFF,
    // stray continuation) become \x and two lowercase hex digits each, so the three bytes of the
    // overlong "/" give three escapes, and the whole sits in double quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tap OK", "\"tap OK\""},
        {"Grüße 光 🌱", "\"Grüße 光 🌱\""},                       // UTF-8 as it is
        {"a\x1b[2Jb\x7f", "\"a\\x1b[2Jb\\x7f\""},                  // C0 controls and DEL
        {"\xc2\x9b" "2J \xc2\x85 \xc2\xa0", "\"\\xc2\\x9b2J \\xc2\\x85 \xc2\xa0\""},  // C1 controls; U+00A0 is a character
        {"Caf\xe9", "\"Caf\\xe9\""},                               // Latin-1
        {"\xc3", "\"\\xc3\""},                                     // cut short
        {"\xc0\xaf \xe0\x80\xaf", "\"\\xc0\\xaf \\xe0\\x80\\xaf\""},   // overlong forms of "/"
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},                     // a surrogate
        {"\xf4\x90\x80\x80 \xf5", "\"\\xf4\\x90\\x80\\x80 \\xf5\""},    // beyond U+10FFFF
        {"\x80\xbf", "\"\\x80\\xbf\""},                            // continuation bytes alone
    };
    // The expected form is streamed on failure so it shows beside gtest's own escaped print of
    // both values.
    for (const auto& [text, quoted] : cases) EXPECT_EQ(quotedForMessage(text), quoted) << quoted;
}

TEST_F(CommandLineTest, ModelsAreFoundAsPeopleTypeThem) {
    const auto& catalogue = device::ModelCatalogue::shared();
    // Display names and identifiers match in any case: "iphone15,2" and "IPHONE 14 PRO" find the
    // same model. The catalogued XR name uses U+0280, yet a typed plain "XR" in any case still
    // finds it, and "XS" finds "Xs".
    const std::vector<std::pair<std::string, std::string>> found = {
        {"iPhone 14", "iPhone 14"},       {"iphone 14", "iPhone 14"},     {"IPHONE 14 PRO", "iPhone 14 Pro"},
        {"iPhone XR", "iPhone X\u0280"},  {"iphone xr", "iPhone X\u0280"}, {"iPhone X\u0280", "iPhone X\u0280"},
        {"iPhone XS", "iPhone Xs"},       {"iphone15,2", "iPhone 14 Pro"}, {"iPhone11,8", "iPhone X\u0280"},
    };
    for (const auto& [typed, displayName] : found) {
        const auto model = findModel(catalogue, typed);
        ASSERT_TRUE(model.has_value()) << typed;
        EXPECT_EQ(model->displayName, displayName) << typed;
    }
    // The model carries the identifier with the catalogue's capitals, not the typed "iphone15,2".
    EXPECT_EQ(findModel(catalogue, "iphone15,2")->identifier, "iPhone15,2") << "the identifier as catalogued";
    // No trimming and no prefix match: a trailing blank, a bare "iPhone", the empty text and a
    // name ending in a stray byte find nothing, and "list" is no model.
    for (const char* unknown : {"iPhone 99", "iPhone", "iPhone 14 ", "", "iPhone X\xca", "list"}) {
        EXPECT_FALSE(findModel(catalogue, unknown).has_value()) << unknown;
    }
}

TEST_F(CommandLineTest, TheModelListNamesEveryModelWithAFrontCameraWithItsIdentifiers) {
    const auto& catalogue = device::ModelCatalogue::shared();
    const std::string list = modelList(catalogue);
    // A line is the display name, two blanks, then the identifiers in parentheses joined by ", ",
    // so a model with two identifiers stays on one line.
    EXPECT_NE(list.find("\niPhone X\u0280  (iPhone11,8)\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\niPhone 7  (iPhone9,1, iPhone9,3)\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("HomePod"), std::string::npos) << list;
    // hasFrontCamera decides which models are listed; the next check proves exactly one catalogued
    // model lacks a front camera.
    const auto cameras = std::count_if(catalogue.all().begin(), catalogue.all().end(), [](const auto& model) { return hasFrontCamera(model); });
    EXPECT_EQ(cameras + 1, static_cast<std::ptrdiff_t>(catalogue.all().size())) << "all but the HomePod";
    // The newlines must number exactly the models with a front camera, one line each.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), cameras);
}

TEST_F(CommandLineTest, CloseModelNamesAreThoseSpelledMostAlike) {
    const auto& catalogue = device::ModelCatalogue::shared();
    // As a message quotes them; blanks, case and punctuation aside, display names first.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"iphone14", {"\"iPhone 14\""}},
        {"iphone14pro", {"\"iPhone 14 Pro\""}},
        {"I-Phone 14", {"\"iPhone 14\""}},
        {"iPhone 14 Pr", {"\"iPhone 14 Pro\"", "\"iPhone 14 Pro Max\"", "\"iPhone 11 Pro\""}},  // a part of a name is close
        {"ipad air 2", {"\"iPad Air 2\""}},  // spelled the same but for case and blanks: that one alone
        {"ipad air 3", {"\"iPad Air\"", "\"iPad Air 2\"", "\"iPad Air (3rd generation)\""}},
        {"iPhone15,9", {"\"iPhone 15\"", "\"iPhone15,2\" (iPhone 14 Pro)", "\"iPhone15,3\" (iPhone 14 Pro Max)"}},
        {"HomePod", {}},                                            // never a model without a camera
        {"Pixel 7", {}},
        {"", {}},
        {" ,.", {}},
    };
    // The names come back already quoted as a message shows them and in order; a match by
    // identifier adds the display name in parentheses, as "iPhone15,2" (iPhone 14 Pro). A name
    // equal but for case and blanks comes alone; empty or punctuation-only text and a model
    // without a camera give none.
    for (const auto& [typed, close] : cases) EXPECT_EQ(closeModelNames(catalogue, typed), close) << typed;
}

}  // namespace
}  // namespace app
