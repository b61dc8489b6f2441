// The touch console's lines: what each becomes, and the one line of error a bad one gets.
#include "app/ConsoleCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "tests/support/TestEnvironment.h"

namespace app {
namespace {

using Kind = ConsoleCommand::Kind;
using Direction = ConsoleCommand::Direction;

// A fixture only so that each test runs inside a TestEnvironment of its own.
class ConsoleCommandTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_F(ConsoleCommandTest, LinesBecomeCommandsWithTheirNamesAndNumbers) {
    // Fields a case leaves out must come out at these defaults, so count 1 means a tap with no
    // trailing number taps once.
    struct Case {
        const char* line;
        Kind kind;
        std::string name;
        double seconds = 0;
        Direction direction = Direction::left;
        double dx = 0, dy = 0;
        int row = 0;
        std::string text = {};
        int count = 1;
    };
    const Case cases[] = {
        {"tap holdButton", Kind::tap, "holdButton"},
        {"  tap \tLight for photosynthesis \r", Kind::tap, "Light for photosynthesis"},
        {"tap calibrationReferenceLabel 7", Kind::tap, "calibrationReferenceLabel", 0, Direction::left, 0, 0, 0, "", 7},
        {"tap Step 2 1", Kind::tap, "Step 2", 0, Direction::left, 0, 0, 0, "", 1},
        {"tap 5", Kind::tap, "5"},
        {"tap CMH#2", Kind::tap, "CMH#2"},
        {"tap CMH 3000 K", Kind::tap, "CMH 3000 K"},
        {"hold holdButton 2.5", Kind::hold, "holdButton", 2.5},
        {"hold Tap to release 0", Kind::hold, "Tap to release", 0},
        {"swipe left", Kind::swipe, "", 0, Direction::left},
        {"swipe down lightSourceCollectionView", Kind::swipe, "lightSourceCollectionView", 0, Direction::down},
        {"swipe up the list", Kind::swipe, "the list", 0, Direction::up},
        {"drag holdButton 0 -200.5", Kind::drag, "holdButton", 0, Direction::left, 0, -200.5},
        {"drag light sources -120 1e2", Kind::drag, "light sources", 0, Direction::left, -120, 100},
        {"pick languagePicker 3", Kind::pick, "languagePicker", 0, Direction::left, 0, 0, 3},
        {"type hello", Kind::type, "", 0, Direction::left, 0, 0, 0, "hello"},
        {"type  two  words", Kind::type, "", 0, Direction::left, 0, 0, 0, " two  words"},
        {"message supportButtonListener How to measure", Kind::message, "supportButtonListener", 0, Direction::left, 0, 0, 0,
         "How to measure"},
        {"message goBackListener", Kind::message, "goBackListener"},
        {"volume up", Kind::volume, "", 0, Direction::up},
        {"volume  down\r", Kind::volume, "", 0, Direction::down},
        {"wait 1", Kind::wait, "", 1},
        {"wait 0.04", Kind::wait, "", 0.04},
        {"show", Kind::show, ""},
        {"show frames", Kind::show, ""},
        {"quit\r", Kind::quit, ""},
        // A NAME in double quotes, as a person may write a text with blanks or digits in it.
        {"tap \"Accept and continue\"", Kind::tap, "Accept and continue"},
        {"tap \"Step 2\" 3", Kind::tap, "Step 2", 0, Direction::left, 0, 0, 0, "", 3},
        {"tap \"12\"", Kind::tap, "12"},
        {"tap \"Say \\\"hi\\\" \\\\o/\"", Kind::tap, "Say \"hi\" \\o/"},
        {"tap say \"hi\"", Kind::tap, "say \"hi\""},  // quotes inside a name are its own
        {"hold \"Tap to release\" 1", Kind::hold, "Tap to release", 1},
        {"swipe up \"the list\"", Kind::swipe, "the list", 0, Direction::up},
        {"drag \"light sources\" -120 5", Kind::drag, "light sources", 0, Direction::left, -120, 5},
        {"pick \"language picker\" 2", Kind::pick, "language picker", 0, Direction::left, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = ConsoleCommand::parse(c.line);
        // A line that parses to no command at all is reported as "no command".
        ASSERT_TRUE(std::holds_alternative<ConsoleCommand>(parsed))
            << (std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "no command");
        const auto& command = std::get<ConsoleCommand>(parsed);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.name, c.name);
        EXPECT_EQ(command.seconds, c.seconds);
        // Only swipe and volume read a direction; for the other kinds its value is not pinned.
        if (c.kind == Kind::swipe || c.kind == Kind::volume) {
            EXPECT_EQ(command.direction, c.direction);
        }
        EXPECT_EQ(command.dx, c.dx);
        EXPECT_EQ(command.dy, c.dy);
        EXPECT_EQ(command.row, c.row);
        EXPECT_EQ(command.text, c.text);
        EXPECT_EQ(command.count, c.count);
        // withFrames must be set for the exact line "show frames" and for no other.
        EXPECT_EQ(command.withFrames, std::string_view(c.line) == "show frames");
    }
}

TEST_F(ConsoleCommandTest, EmptyAndCommentLinesAreNoCommand) {
    // Blank lines and a line beginning with '#' give monostate, no command and no error, so a
    // script may carry comments.
    for (const char* line : {"", "   ", "\r", "\t", "# swipe to the DLI page"}) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ConsoleCommand::parse(line))) << line;
    }
}

TEST_F(ConsoleCommandTest, BadLinesGetOneLineSayingWhatIsWrong) {
    struct Case {
        std::string line;
        std::string error;
    };
    // Bounds traced: taps 1 to 100, hold and wait 0 to 86400 seconds (so "1e9" fails), drags
    // within ±100000 points, rows whole from 0; "2s" and "0x10" are no numbers; command words are
    // case-sensitive ("TAP"). After a quoted name only the count may follow, not a second quoted
    // word. One byte over maximumLineLength, 4096, is refused.
    const Case cases[] = {
        {"jump", "unknown command \"jump\" (commands: tap, hold, swipe, drag, pick, type, message, volume, wait, show, help, quit)"},
        {"TAP holdButton", "unknown command \"TAP\""},
        {"tap", "tap needs a NAME"},
        {"tap calibrationReferenceLabel 0", "N must be a number of taps from 1 to 100, not \"0\""},
        {"tap calibrationReferenceLabel 101", "N must be a number of taps from 1 to 100, not \"101\""},
        {"tap calibrationReferenceLabel 99999999999", "not \"99999999999\""},
        {"hold holdButton", "hold needs a NAME and SECONDS"},
        {"hold 2", "hold needs a NAME and SECONDS"},
        {"hold holdButton -1", "not \"-1\""},
        {"hold holdButton nan", "not \"nan\""},
        {"hold holdButton inf", "not \"inf\""},
        {"hold holdButton 1e9", "not \"1e9\""},
        {"hold holdButton 0x10", "not \"0x10\""},
        {"hold holdButton 2s", "not \"2s\""},
        {"wait", "SECONDS must be a number of seconds from 0 to 86400, not \"\""},
        {"wait soon", "not \"soon\""},
        {"wait 1 2", "not \"1 2\""},
        {"swipe", "swipe needs left, right, up or down, not \"\""},
        {"swipe sideways", "swipe needs left, right, up or down, not \"sideways\""},
        {"drag holdButton 10", "drag needs a NAME, DX and DY"},
        {"drag holdButton x 10", "DX must be a distance in points within ±100000, not \"x\""},
        {"drag holdButton 10 1e300", "DY must be a distance in points within ±100000, not \"1e300\""},
        {"pick languagePicker -1", "ROW must be a row number from 0, not \"-1\""},
        {"pick languagePicker 1.5", "not \"1.5\""},
        {"pick languagePicker 99999999999", "not \"99999999999\""},
        {"pick 3", "pick needs a NAME and a ROW"},
        {"type", "type needs a TEXT"},
        {"message", "message needs a handler NAME and a TEXT"},
        {"volume", "volume needs up or down, not \"\""},
        {"volume left", "volume needs up or down, not \"left\""},
        {"volume up up", "volume needs up or down, not \"up up\""},
        {"show me", "show takes nothing or frames after it"},
        {"quit now", "quit takes nothing after it"},
        {"wait \x1b[2J", "not \"\\x1b[2J\""},
        {"tap \"Accept and continue", "a NAME in quotes needs its closing quote: \"Accept and continue\""},
        {"tap \"a\" \"b\"", "nothing may follow the closing quote of a NAME, not \"\"b\"\""},
        {"tap \"\"", "a NAME in quotes needs a name between them"},
        {"hold \"holdButton 2", "a NAME in quotes needs its closing quote: \"holdButton\""},
        {std::string(ConsoleCommand::maximumLineLength + 1, 'x'), "the line is longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        // Only the first 40 bytes go into the trace, so the 4097-byte line does not flood the
        // output.
        SCOPED_TRACE(c.line.substr(0, 40));
        const auto parsed = ConsoleCommand::parse(c.line);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        const auto& error = std::get<std::string>(parsed);
        // A match anywhere in the error, so a case like "not \"1e9\"" pins the quoted value and
        // leaves the range wording free.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Every error is one line, with no newline inside it.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // An escape byte must appear written out as \x1b, as the "wait \x1b[2J" case shows, never
        // as the raw byte a terminal would obey.
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace app
