// The program at a terminal, as a person types at it: every key and every language, and every way
// out with the terminal as it was. Each program runs at a pseudo-terminal of its own; the waits
// are for what the terminal shows and for the program's end, bounded and event-driven.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/LineEditor.h"
#include "tests/app/TerminalSession.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test::TerminalSession;

class TerminalTest : public ::testing::Test {
protected:
    TerminalTest() {
        home_ = fs::temp_directory_path() / ("vantelo-terminal-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
    }
    ~TerminalTest() override {
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    // A data folder of its own for each program of a test.
    fs::path home(const std::string& name) const {
        fs::create_directories(home_ / name);
        return home_ / name;
    }

    fs::path home_;
};

constexpr const char* kFirstScreen = "[WelcomeViewController";

bool echoes(const termios& settings) { return (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ICANON) != 0; }

TEST_F(TerminalTest, AfterEscTheProgramGoesOnAndEndsAtItsTimeOrOnSigterm) {
    // Esc begins a key sequence, which waits for the next key; the program does not, and the
    // next line typed is a command.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string keys;
        const char* shownAfter;  // printed after the Esc, before the signal
        bool sigterm;
    };
    const std::vector<Case> cases{
        {"--seconds", {"--device", "iPhone 14", "--seconds", "3"}, "\x1b", nullptr, false},
        {"SIGTERM", {"--device", "iPhone 14"}, "wait 2\nshow\n\x1b", "after \"show\"", true},
        // Esc x would open the editor's own command prompt, which keeps the line typed after it.
        {"Esc x", {"--device", "iPhone 14"}, "\x1bxshow\n", "after \"show\"", true},
    };
    std::vector<std::unique_ptr<TerminalSession>> terminals;
    for (const auto& c : cases) terminals.push_back(std::make_unique<TerminalSession>(home(c.name), c.arguments));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& terminal = *terminals[i];
        ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
        terminal.type(cases[i].keys);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& terminal = *terminals[i];
        if (cases[i].shownAfter) {
            ASSERT_NE(terminal.waitFor(cases[i].shownAfter), std::string::npos);
        }
        if (cases[i].sigterm) terminal.signal(SIGTERM);
        EXPECT_EQ(terminal.wait(), 0);
        EXPECT_TRUE(fs::exists(home(cases[i].name) / "settings.plist")) << "ended through the background";
        EXPECT_TRUE(echoes(terminal.settings()));
    }
}

TEST_F(TerminalTest, NamesTypedInGermanAndRussianArriveWhole) {
    // What the screen shows is what a person types, in the interface's language; the terminal's
    // locale may not be installed, and the program's texts are UTF-8 whatever it is.
    struct Case {
        const char* language;
        const char* locale;
        std::string name;
    };
    const std::vector<Case> cases{
        {"de", "de_DE.UTF-8", "Einem Freund erzählen"},
        {"ru", "ru_RU.UTF-8", "Русский"},
    };
    std::vector<std::unique_ptr<TerminalSession>> terminals;
    for (const auto& c : cases) {
        terminals.push_back(std::make_unique<TerminalSession>(
            home(c.language), std::vector<std::string>{"--device", "iPhone 14"},
            std::vector<std::string>{std::string("LANGUAGE=") + c.language, std::string("LANG=") + c.locale, "LC_ALL="}));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].language);
        auto& terminal = *terminals[i];
        ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
        terminal.type("tap " + cases[i].name + "\n");
        // The terms are on screen: the name, whole, is what the answer looks for.
        EXPECT_NE(terminal.waitFor("is called or shows \"" + cases[i].name + "\""), std::string::npos);
        terminal.type("quit\n");
        EXPECT_EQ(terminal.wait(), 0);
    }
}

TEST_F(TerminalTest, ALineWiderThanTheTerminalLeavesNoCopiesAboveTheScreensPrinted) {
    constexpr unsigned short kColumns = 40;
    TerminalSession terminal(home("wide"), {"--device", "iPhone 14"}, {}, kColumns);
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    // Two screens printed while a line of three rows is being typed.
    const std::string line = "tap " + std::string(100, 'a');
    terminal.type("wait 1\nshow\nwait 1\nshow\n" + line);
    const auto first = terminal.waitFor("after \"show\"");
    ASSERT_NE(first, std::string::npos);
    const auto second = terminal.waitFor("after \"show\"", first + 1);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(terminal.waitFor(std::string(LineEditor::prompt) + "tap a", second), std::string::npos);
    terminal.signal(SIGTERM);
    EXPECT_EQ(terminal.wait(), 0);

    const auto rows = test::screenRows(terminal.shown(), kColumns);
    const auto begun = std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("> tap a", 0) == 0; });
    EXPECT_EQ(begun, 1) << ::testing::PrintToString(rows);
    // The line itself is whole below the last screen: its three rows, then the end's new line.
    const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) { return row.rfind("> tap a", 0) == 0; });
    ASSERT_NE(last, rows.rend());
    std::string shown;
    for (auto row = last.base() - 1; row != rows.end(); ++row) shown += *row;
    EXPECT_EQ(shown, std::string(LineEditor::prompt) + line) << ::testing::PrintToString(rows);
}

TEST_F(TerminalTest, AfterCtrlDNoPromptIsDrawnAndTheTerminalIsAsBefore) {
    TerminalSession terminal(home("end"), {"--device", "iPhone 14", "--seconds", "3"});
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    terminal.type("show\n\x04");
    const auto notice = terminal.waitFor("end of input: no more commands are read");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_TRUE(echoes(terminal.settings())) << "nothing is read any more";
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_EQ(terminal.shown().find(LineEditor::prompt, notice), std::string::npos)
        << ::testing::PrintToString(terminal.shown().substr(notice));
}

TEST_F(TerminalTest, ASecondSigintEndsTheProgramAtOnceWithTheTerminalAsItWas) {
    TerminalSession terminal(home("twice"), {"--device", "iPhone 14"});
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    ASSERT_NE(terminal.waitFor(LineEditor::prompt), std::string::npos);
    ASSERT_FALSE(echoes(terminal.settings())) << "the editor has the terminal";
    terminal.signal(SIGINT);
    ASSERT_TRUE(terminal.waitUntilTaken(SIGINT));
    terminal.signal(SIGINT);
    EXPECT_EQ(terminal.wait(), 128 + SIGINT);
    EXPECT_TRUE(echoes(terminal.settings()));
}

TEST_F(TerminalTest, ACrashLeavesTheTerminalAsItWas) {
    const std::vector<std::pair<const char*, int>> crashes{{"SIGABRT", SIGABRT}, {"SIGSEGV", SIGSEGV}};
    std::vector<std::unique_ptr<TerminalSession>> terminals;
    for (const auto& [name, signal] : crashes) {
        terminals.push_back(std::make_unique<TerminalSession>(home(name), std::vector<std::string>{"--device", "iPhone 14"}));
    }
    for (std::size_t i = 0; i < crashes.size(); ++i) {
        SCOPED_TRACE(crashes[i].first);
        auto& terminal = *terminals[i];
        ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
        ASSERT_NE(terminal.waitFor(LineEditor::prompt), std::string::npos);
        ASSERT_FALSE(echoes(terminal.settings())) << "the editor has the terminal";
        terminal.signal(crashes[i].second);
        EXPECT_NE(terminal.wait(), 0);
        EXPECT_TRUE(echoes(terminal.settings()));
    }
}

}  // namespace
}  // namespace app
