// The program at a terminal, as a person types at it: every key and every language, and every way
// out with the terminal as it was. Each program runs at a pseudo-terminal of its own; the waits
// are for what the terminal shows and for the program's end, bounded and event-driven.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>
#include <pty.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/LineEditor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "tests/app/TerminalSession.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using foundation::PropertyValue;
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

TEST_F(TerminalTest, CtrlDEndsTheProgramAsQuitDoesWithNoPromptAfterItAndTheTerminalAsBefore) {
    // No --seconds: only the end of input ends it.
    TerminalSession terminal(home("end"), {"--device", "iPhone 14"});
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    terminal.type("show\n\x04");
    const auto shown = terminal.waitFor("after \"show\"");
    ASSERT_NE(shown, std::string::npos);
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_TRUE(fs::exists(home("end") / "settings.plist")) << "ended through the background";
    EXPECT_TRUE(echoes(terminal.settings()));
    const auto rows = test::screenRows(terminal.shown().substr(shown), 200);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind(LineEditor::prompt, 0) == 0; }))
        << ::testing::PrintToString(rows);
}

TEST_F(TerminalTest, LinesTypedAheadThatTheEndLeavesUnrunAreSaid) {
    TerminalSession terminal(home("ahead"), {"--device", "iPhone 14"});
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    terminal.type("wait 100\nshow\n");
    // The second line is read (its prompt follows it) while the first still waits.
    const auto typed = terminal.waitFor("show");
    ASSERT_NE(typed, std::string::npos);
    ASSERT_NE(terminal.waitFor(LineEditor::prompt, typed), std::string::npos);
    terminal.signal(SIGTERM);
    EXPECT_EQ(terminal.wait(), 0) << "at a terminal the status stays the person's";
    EXPECT_NE(terminal.shown().find("1 command of the input was not run before the end (the first: \"show\")"), std::string::npos)
        << ::testing::PrintToString(terminal.shown());
}

TEST_F(TerminalTest, ANewSizeMidLineDrawsTheLineAgainAtThatSize) {
    // The line is three rows at 25 columns, two at 40 or 60; the key typed after the new size
    // (at the line's start, so the whole line is drawn again) lands where the new size puts it.
    struct Case {
        const char* name;
        unsigned short before;
        unsigned short after;
    };
    const std::vector<Case> cases{{"wider", 40, 60}, {"narrower", 60, 25}};
    const std::string line = "tap \"" + std::string(65, 'x') + " end\"";
    std::vector<std::unique_ptr<TerminalSession>> terminals;
    for (const auto& c : cases) {
        terminals.push_back(std::make_unique<TerminalSession>(home(c.name), std::vector<std::string>{"--device", "iPhone 14"},
                                                              std::vector<std::string>{}, c.before));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& terminal = *terminals[i];
        ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
        ASSERT_NE(terminal.waitFor(LineEditor::prompt), std::string::npos);
        terminal.type(line);
        ASSERT_NE(terminal.waitFor("end\""), std::string::npos);
        const auto resizedAt = terminal.shown().size();
        terminal.resize(cases[i].after);
        // Drawn again at the new size.
        ASSERT_NE(terminal.waitFor(std::string(LineEditor::prompt) + "tap", resizedAt), std::string::npos);
        const auto drawnAt = terminal.shown().size();
        terminal.type("\x01#");  // Ctrl-A, then a key at the line's start
        ASSERT_NE(terminal.waitFor("#", drawnAt), std::string::npos);
        terminal.signal(SIGTERM);
        EXPECT_EQ(terminal.wait(), 0);
        const auto rows = test::screenRows(terminal.shown(), {{0, cases[i].before}, {resizedAt, cases[i].after}});
        const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) { return row.rfind("> ", 0) == 0; });
        ASSERT_NE(last, rows.rend()) << ::testing::PrintToString(rows);
        std::string drawn;
        for (auto row = last.base() - 1; row != rows.end(); ++row) {
            EXPECT_LE(row->size(), cases[i].after);
            drawn += *row;
        }
        EXPECT_EQ(drawn, std::string(LineEditor::prompt) + "#" + line) << ::testing::PrintToString(rows);
        const auto copies = std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("> ", 0) == 0; });
        EXPECT_EQ(copies, 1) << ::testing::PrintToString(rows);
    }
}

TEST_F(TerminalTest, AfterAStopAndTheContinuationTheLineIsEditedAgain) {
    TerminalSession terminal(home("stop"), {"--device", "iPhone 14"}, {}, 200, true);
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    ASSERT_NE(terminal.waitFor(LineEditor::prompt), std::string::npos);
    const termios editing = terminal.settings();
    ASSERT_FALSE(echoes(editing)) << "the editor has the terminal";
    terminal.type("sho");
    ASSERT_NE(terminal.waitFor("> sho"), std::string::npos);
    // Ctrl-Z: the shell gets the terminal as it was before the program.
    terminal.signal(SIGTSTP);
    ASSERT_TRUE(terminal.waitUntilStopped());
    EXPECT_TRUE(echoes(terminal.settings())) << "the terminal is the shell's while the program is stopped";
    // The shell's settings, whatever the program left, and then `fg`.
    termios shells = terminal.settings();
    shells.c_lflag |= ECHO | ICANON;
    terminal.setSettings(shells);
    const auto continuedAt = terminal.shown().size();
    terminal.signal(SIGCONT);
    ASSERT_NE(terminal.waitFor("> sho", continuedAt), std::string::npos) << "the line is drawn again";
    EXPECT_FALSE(echoes(terminal.settings())) << "the editor has the terminal again";
    // An arrow key is an editing key again, not text: the line run is the one shown.
    terminal.type("\x1b[D\x1b[Cw\n");
    EXPECT_NE(terminal.waitFor("after \"show\"", continuedAt), std::string::npos);
    terminal.type("quit\n");
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_TRUE(echoes(terminal.settings()));
}

TEST_F(TerminalTest, BytesThatAreNotUtf8AreTakenAsTheStandardSaysAndTheNextCharacterStays) {
    struct Case {
        const char* name;
        std::string typed;
        std::string arrives;  // the name as the answer quotes it
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<Case> cases{
        {"a Latin-1 paste", "caf\xE9 au", "caf" + replacement + " au"},
        {"no lead byte", "\xF8\x80\x80x", replacement + replacement + replacement + "x"},
        {"an overlong form", "\xE0\x82\x80y", replacement + replacement + replacement + "y"},
        {"a sequence broken by ASCII", "\xC3\x41z", replacement + "Az"},
    };
    TerminalSession terminal(home("bytes"), {"--device", "iPhone 14"}, {"LANG=C", "LC_ALL="});
    ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
    std::size_t from = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.type("tap " + c.typed + "\n");
        const auto answer = terminal.waitFor("is called or shows \"" + c.arrives + "\"", from);
        ASSERT_NE(answer, std::string::npos);
        from = answer + 1;
    }
    terminal.type("quit\n");
    EXPECT_EQ(terminal.wait(), 0);
}

TEST_F(TerminalTest, AMailOpenerThatFailsIsSaidAboveTheLineWithItsOwnWords) {
    const fs::path opener = home_ / "opener";
    fs::create_directories(opener);
    std::ofstream(opener / "xdg-email") << "#!/bin/sh\necho 'no mail program here' >&2\nexit 3\n";
    fs::permissions(opener / "xdg-email", fs::perms::owner_all);
    const fs::path folder = home("mail");
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "settings.plist",
                                                foundation::writePropertyListXml({{"hasAcceptedTerms", PropertyValue(true)},
                                                                                  {"hasViewedWalkthrough", PropertyValue(true)},
                                                                                  {"hasSeenGuides", PropertyValue(true)}})));
    const char* path = std::getenv("PATH");
    TerminalSession terminal(folder, {"--device", "iPhone 14"}, {"PATH=" + opener.string() + ":" + (path ? path : "")});
    ASSERT_NE(terminal.waitFor("[MainViewController]"), std::string::npos);
    terminal.type("tap settingsButton\nwait 1\nswipe up\nwait 1\ntap Send feedback\nwait 1\ntap sendButton\n");
    ASSERT_NE(terminal.waitFor("vantelo: the mail could not be handed over: xdg-email ended with status 3"), std::string::npos);
    terminal.type("quit\n");
    EXPECT_EQ(terminal.wait(), 0);
    // The opener's own line stands on a row of its own, above the prompt.
    const auto rows = test::screenRows(terminal.shown(), 200);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "no mail program here"), rows.end()) << ::testing::PrintToString(rows);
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

TEST_F(TerminalTest, ACrashOrAnotherSignalThatEndsTheProgramLeavesTheTerminalAsItWas) {
    // A crash ends as the sanitizers end it; SIGQUIT (Ctrl-\) and SIGHUP end the program as
    // they would without the editor: by the signal, once the terminal is put back.
    struct Case {
        const char* name;
        int signal;
        bool endsByIt;
    };
    const std::vector<Case> cases{{"SIGABRT", SIGABRT, false}, {"SIGSEGV", SIGSEGV, false}, {"SIGQUIT", SIGQUIT, true}, {"SIGHUP", SIGHUP, true}};
    std::vector<std::unique_ptr<TerminalSession>> terminals;
    {
        // Whatever the tests themselves were started with: here as a script's background job
        // under nohup (these signals ignored, and blocked too), which a program started at a
        // terminal does not inherit.
        const int inherited[] = {SIGABRT, SIGQUIT, SIGHUP};
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction before[std::size(inherited)];
        sigset_t blocked;
        sigset_t mask;
        sigemptyset(&blocked);
        for (std::size_t i = 0; i < std::size(inherited); ++i) {
            ::sigaction(inherited[i], &ignore, &before[i]);
            sigaddset(&blocked, inherited[i]);
        }
        ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);
        for (const auto& c : cases) {
            terminals.push_back(std::make_unique<TerminalSession>(home(c.name), std::vector<std::string>{"--device", "iPhone 14"}));
        }
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        for (std::size_t i = 0; i < std::size(inherited); ++i) ::sigaction(inherited[i], &before[i], nullptr);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& terminal = *terminals[i];
        ASSERT_NE(terminal.waitFor(kFirstScreen), std::string::npos);
        ASSERT_NE(terminal.waitFor(LineEditor::prompt), std::string::npos);
        ASSERT_FALSE(echoes(terminal.settings())) << "the editor has the terminal";
        terminal.signal(cases[i].signal);
        const int status = terminal.wait();
        if (cases[i].endsByIt) {
            EXPECT_EQ(status, 128 + cases[i].signal);
        } else {
            EXPECT_NE(status, 0);
        }
        EXPECT_TRUE(echoes(terminal.settings()));
    }
}

TEST(Utf8DecoderTest, ReadsTheStandardsIllFormedSequencesByMaximalSubparts) {
    constexpr char32_t R = Utf8Decoder::replacement;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string characters;
    };
    const std::vector<Case> cases{
        {"well-formed, one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        {"the edges of the ranges", "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", U"\u0080\uD7FF\uE000\U0010FFFF"},
        // The standard's tables of U+FFFD for ill-formed sequences.
        {"non-shortest forms", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", {R, R, R, R, R, R, R, R, U'A'}},
        {"ill-formed sequences for surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", {R, R, R, R, R, R, R, R, U'A'}},
        {"other ill-formed sequences", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", {R, R, R, R, R, U'A', R, R, U'B'}},
        {"truncated sequences", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", {R, R, R, R, U'A'}},
        {"maximal subparts", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
        {"lead bytes F5 to FF", "\xF5\xF8\x80\x80x\xFE\xFF", {R, R, R, R, U'x', R, R}},
        {"a Latin-1 text", "caf\xE9 au", {U'c', U'a', U'f', R, U' ', U'a', U'u'}},
        {"cut short at the end", "ab\xE2\x82", {U'a', U'b', R}},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8Decoder::decode(c.bytes), c.characters) << c.name;
}

TEST(LineEditorTest, ASecondEditorInTheProcessDrawsAndReadsOnItsOwnTerminal) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        int interrupt[2];
        ASSERT_EQ(::pipe(interrupt), 0);
        std::vector<std::string> lines;
        std::string shown;
        const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
        const auto left = [&] {
            return static_cast<int>(std::max<long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
        };
        {
            auto editor = LineEditor::open(slave, interrupt[0], [&](std::string line) { lines.push_back(std::move(line)); });
            ASSERT_TRUE(editor);
            // Its prompt on its own terminal, then a line typed there.
            while (shown.find(LineEditor::prompt) == std::string::npos) {
                pollfd fd{master, POLLIN, 0};
                if (::poll(&fd, 1, left()) <= 0) break;
                char buffer[256];
                const auto got = ::read(master, buffer, sizeof buffer);
                if (got <= 0) break;
                shown.append(buffer, static_cast<std::size_t>(got));
            }
            EXPECT_NE(shown.find(LineEditor::prompt), std::string::npos) << ::testing::PrintToString(shown);
            const std::string typed = "line " + std::to_string(round) + "\n";
            ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
            while (lines.empty()) {
                pollfd fd{slave, POLLIN, 0};
                if (::poll(&fd, 1, left()) <= 0 || editor->readAvailable() != LineEditor::Reading::goesOn) break;
            }
        }
        EXPECT_EQ(lines, std::vector<std::string>{"line " + std::to_string(round)});
        for (int descriptor : {master, slave, interrupt[0], interrupt[1]}) ::close(descriptor);
    }
}

}  // namespace
}  // namespace app
