// The built program as a person runs it: a child process with its own data folder, read through
// its output. Waits are bounded and event-driven (output arriving, the process ending); a broken
// build fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/LineEditor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/network/NetlinkPathMonitorBackend.h"
#include "tests/app/ChildProgram.h"
#include "tests/app/PrintedScreens.h"
#include "tests/app/TerminalSession.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/web/HostilePages.h"
#include "tests/web/LoopbackSite.h"
#include "vantelo/guides/Guide.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using foundation::PropertyDictionary;
using foundation::PropertyValue;

using test::Program;
using test::TerminalSession;
using test::isHeading;
using test::lastScreen;

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        home_ = fs::temp_directory_path() / ("vantelo-program-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
    }
    ~ProgramTest() override {
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    fs::path settingsFile() const { return home_ / "settings.plist"; }
    PropertyDictionary settings() const {
        const auto bytes = foundation::readFile(settingsFile());
        if (!bytes) return {};
        auto read = foundation::readPropertyList(*bytes);
        EXPECT_TRUE(read.has_value()) << "the settings file must always be readable";
        return read.value_or(PropertyDictionary{});
    }
    void writeSettings(const PropertyDictionary& values) {
        ASSERT_TRUE(foundation::writeFileAtomically(settingsFile(), foundation::writePropertyListXml(values)));
    }
    // Runs to the end; gives the exit status.
    int runToEnd(const std::vector<std::string>& arguments, std::vector<std::string>* lines = nullptr,
                 std::string* errors = nullptr, const std::optional<Program::Input>& input = std::nullopt) {
        Program program(home_, arguments, {}, input);
        const int status = program.wait();
        if (lines) *lines = program.remainingLines();
        if (errors) *errors = program.errorText();
        return status;
    }

    fs::path home_;
};

TEST_F(ProgramTest, ScreenshotModePrintsTheMainScreenWithTheStillFramesReadings) {
    std::vector<std::string> lines;
    std::string errors;
    ASSERT_EQ(runToEnd({"automated-screenshots", "--seconds", "3"}, &lines, &errors), 0) << errors;
    // The main screen's text whenever it changed; the first second's PPFD still averages in the
    // samples taken before the first colour temperature, and on a busy machine the real clock may
    // give that second fewer ticks, so the settled reading is read from the last screen printed.
    ASSERT_FALSE(lines.empty()) << errors;
    EXPECT_TRUE(lines.front().ends_with(" s  at launch")) << lines.front();
    const auto screen = lastScreen(lines);
    for (const char* line : {"[MainViewController]", "  label measurementUnitLabel: PPFD",
                             "  label measurementValueLabel: 806", "  button lightSourceMenuButton: (image led-fs)"}) {
        EXPECT_NE(std::find(screen.begin(), screen.end(), line), screen.end()) << line;
    }
    EXPECT_EQ(settings().at("appOpenCount"), PropertyValue(std::int64_t{7})) << "the mode's preset";
}

TEST_F(ProgramTest, CommandsThroughAPipeOrFromAFileSwipeToTheDliPageAndTheEndOfInputLeavesItRunning) {
    // Side by side, each in a data folder of its own. The test follows the program's output, not
    // the clock: --seconds is only the end the notice names, far beyond what the test waits for.
    std::vector<std::unique_ptr<Program>> programs;
    for (const auto through : {Program::Through::pipe, Program::Through::file}) {
        const auto home = home_ / (through == Program::Through::pipe ? "pipe" : "file");
        fs::create_directories(home);
        programs.push_back(std::make_unique<Program>(home, std::vector<std::string>{"automated-screenshots", "--seconds", "3600"},
                                                     std::vector<int>{}, Program::Input{"swipe left\nwait 1\nshow\n", false, through}));
    }
    for (auto& program : programs) {
        SCOPED_TRACE(program == programs.front() ? "pipe" : "file");
        // The input ended at once; the program went on: a second later it showed the page on
        // request, and then the value settled (the first second still averages in the sample
        // taken before the colour temperature was known), the program still running.
        std::vector<std::string> lines;
        const auto has = [](const std::vector<std::string>& screen, const char* line) {
            return std::find(screen.begin(), screen.end(), line) != screen.end();
        };
        const auto readUntil = [&](const std::function<bool()>& done) {
            while (!done()) {
                auto line = program->readLine();
                if (!line) return false;
                lines.push_back(std::move(*line));
            }
            return true;
        };
        const auto isShow = [](const std::string& line) { return isHeading(line) && line.ends_with("after \"show\""); };
        ASSERT_TRUE(readUntil([&] { return !lines.empty() && isShow(lines.back()); })) << program->errorText();
        const std::size_t shownAt = lines.size();
        const char* settled = "  label measurementValueLabel: 52.2";
        ASSERT_TRUE(readUntil([&] { return std::find(lines.begin() + shownAt, lines.end(), settled) != lines.end(); }))
            << "the value settled\n" << ::testing::PrintToString(lines);
        siginfo_t ended{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(program->pid()), &ended, WEXITED | WNOHANG | WNOWAIT), 0);
        EXPECT_EQ(ended.si_pid, 0) << "the program ended with its input";
        program->signal(SIGTERM);
        ASSERT_EQ(program->wait(), 0) << program->errorText();
        // The screens read whole, now that the program has written all of them.
        for (auto& line : program->remainingLines()) lines.push_back(std::move(line));
        const auto shown = lastScreen(lines, "after \"show\"");
        for (const char* line : {"[MainViewController]", "  label measurementUnitLabel: DLI", "  page paginationControl: 2 of 4"}) {
            EXPECT_TRUE(has(shown, line)) << line << "\n" << ::testing::PrintToString(shown);
        }
        const auto last = lastScreen(lines);
        for (const char* line : {"  label measurementUnitLabel: DLI", settled}) {
            EXPECT_TRUE(has(last, line)) << line << "\n" << ::testing::PrintToString(last);
        }
        // Said once, when the commands before the end were done.
        EXPECT_EQ(program->errorText(),
                  "vantelo: end of input: no more commands are read; the program ends at 3600 s (--seconds), or on Ctrl-C or SIGTERM\n");
    }
}

TEST_F(ProgramTest, QuitEndsTheProgramWhichTellsAScriptOfARefusedCommandAndASignalEndsAnIdleConsole) {
    // A script learns from the status that a command was refused; a person at the terminal saw
    // it. Side by side, each in a fresh folder of its own: the terms are the screen on top.
    struct Case {
        const char* name;
        Program::Through through;
        const char* commands;
        int status;
        const char* errors;
    };
    const char* refused = "vantelo: nothing on WelcomeViewController is called or shows \"nowhere\"\n";
    const Case cases[] = {
        {"pipe", Program::Through::pipe, "tap nowhere\nquit\n", 4, refused},
        {"file", Program::Through::file, "tap nowhere\nquit\n", 4, refused},
        {"terminal", Program::Through::terminal, "tap nowhere\nquit\n", 0, refused},
        {"nothing refused", Program::Through::pipe, "wait 0.1\nquit\n", 0, ""},
    };
    std::vector<std::unique_ptr<Program>> programs;
    for (const Case& c : cases) {
        fs::create_directories(home_ / c.name);
        // The terminal stays open, as a person's would: quit ends the program, not the input.
        programs.push_back(std::make_unique<Program>(home_ / c.name, std::vector<std::string>{"--device", "iPhone 14"}, std::vector<int>{},
                                                     Program::Input{c.commands, c.through == Program::Through::terminal, c.through}));
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(programs[i]->wait(), cases[i].status) << programs[i]->errorText();
        EXPECT_EQ(programs[i]->errorText(), cases[i].errors) << "quit came before the end of the input";
        EXPECT_TRUE(fs::exists(home_ / cases[i].name / "settings.plist")) << "ended through the background";
    }
    // Input that never ends and never sends: the reading thread must not hold the program up.
    Program program(home_, {"--device", "iPhone 14"}, {}, Program::Input{"", true});
    ASSERT_TRUE(program.readLine().has_value()) << program.errorText();
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0) << program.errorText();
}

TEST_F(ProgramTest, CommandsLeftUnrunWhenTheProgramEndsAreCountedForAScript) {
    // Side by side, each in a fresh folder of its own. A script and a person at the terminal
    // are told how many commands never ran, and the first; only the script by the status too.
    struct Case {
        const char* name;
        Program::Through through;
        std::string commands;
        std::vector<std::string> arguments;
        int status;
        std::string errors;
        bool keepOpen = false;  // the writer stays, as a person at a terminal does
    };
    const std::string longLine = "tap " + std::string(4000, 'a');
    const std::vector<std::string> twoSeconds{"--device", "iPhone 14", "--seconds", "2"};
    const Case cases[] = {
        {"pipe", Program::Through::pipe, "wait 5\ntap nothingHere\n", twoSeconds, 4,
         "vantelo: 1 command of the input was not run before the end (the first: \"tap nothingHere\")\n"},
        {"file", Program::Through::file, "wait 5\n# a comment is no command\n\ntap nothingHere\nshow\n", twoSeconds, 4,
         "vantelo: 2 commands of the input were not run before the end (the first: \"tap nothingHere\")\n"},
        {"after quit", Program::Through::pipe, "quit\nshow\n", {"--device", "iPhone 14"}, 4,
         "vantelo: 1 command of the input was not run before the end (the first: \"show\")\n"},
        {"terminal", Program::Through::terminal, "wait 5\ntap nothingHere\n", twoSeconds, 0,
         "vantelo: 1 command of the input was not run before the end (the first: \"tap nothingHere\")\n", true},
        // The writer still there: more may have followed.
        {"pipe left open", Program::Through::pipe, "wait 5\nshow\n", twoSeconds, 4,
         "vantelo: 1 or more commands of the input were not run before the end (the first: \"show\")\n", true},
        // Where the quotes end is plain, and a long line does not fill the screen.
        {"quotes inside", Program::Through::pipe, "wait 5\ntap \"Accept and continue\"\n", twoSeconds, 4,
         "vantelo: 1 command of the input was not run before the end (the first: \"tap \\\"Accept and continue\\\"\")\n"},
        {"a long line", Program::Through::file, "wait 5\n" + longLine + "\n", twoSeconds, 4,
         "vantelo: 1 command of the input was not run before the end (the first: \"" + longLine.substr(0, 80) +
             "\"… (4004 bytes))\n"},
    };
    std::vector<std::unique_ptr<Program>> programs;
    for (const Case& c : cases) {
        fs::create_directories(home_ / c.name);
        programs.push_back(std::make_unique<Program>(home_ / c.name, c.arguments, std::vector<int>{},
                                                     Program::Input{c.commands, c.keepOpen, c.through}));
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(programs[i]->wait(), cases[i].status) << programs[i]->errorText();
        EXPECT_EQ(programs[i]->errorText(), cases[i].errors);
    }
}

TEST_F(ProgramTest, ReadingPausesWhileAFewHundredCommandsWaitAndTheEndComesAtItsTime) {
    // A hundred thousand seconds of commands: the program reads no further into the file than
    // the commands that wait, ends at --seconds and counts what it left.
    constexpr std::size_t kCommands = 100'000;
    std::string commands;
    for (std::size_t i = 0; i < kCommands; ++i) commands += "wait 1\n";
    Program program(home_, {"--device", "iPhone 14", "--seconds", "2"}, {}, Program::Input{commands, false, Program::Through::file});
    ASSERT_TRUE(program.readLine().has_value()) << program.errorText();  // launched, the console reading
    std::ifstream position("/proc/" + std::to_string(program.pid()) + "/fdinfo/0");
    std::string key;
    std::size_t read = 0;
    ASSERT_TRUE(position >> key >> read) << "the program's input";
    ASSERT_EQ(key, "pos:");
    // The queue's few hundred lines and at most one read's more.
    EXPECT_LT(read, 1000 * std::string("wait 1\n").size()) << "of " << commands.size() << " bytes";

    EXPECT_EQ(program.wait(), 4) << program.errorText();
    const std::regex notice(R"(vantelo: ([0-9]+) commands of the input were not run before the end \(the first: "wait 1"\)\n)");
    std::smatch match;
    const std::string errors = program.errorText();
    ASSERT_TRUE(std::regex_match(errors, match, notice)) << errors;
    // Two seconds run at most three of them.
    EXPECT_GE(std::stoul(match[1]), kCommands - 3);
}

TEST_F(ProgramTest, AtATerminalOutputGoesAboveTheLineBeingTypedWhichKeepsItsHistory) {
    TerminalSession terminal(home_, {"--device", "iPhone 14"});
    ASSERT_NE(terminal.waitFor("[WelcomeViewController"), std::string::npos);

    // A screen printed while a line is half typed goes above it, and the line is drawn again.
    terminal.type("wait 2\nvolume up\n");
    terminal.type("tap \"Accept and");
    const auto printed = terminal.waitFor("after \"volume up\"");
    ASSERT_NE(printed, std::string::npos);
    const auto lineStart = terminal.shown().find_last_of("\r\n", printed);
    EXPECT_EQ(terminal.shown().substr(lineStart + 1, printed - lineStart - 1).find("tap"), std::string::npos)
        << "the screen went into the line being typed: " << ::testing::PrintToString(terminal.shown().substr(lineStart, 80));
    ASSERT_NE(terminal.waitFor(std::string(LineEditor::prompt) + "tap \"Accept and", printed), std::string::npos);

    // The rest of the line, a quoted name: the terms are accepted.
    terminal.type(" continue\"\n");
    const auto accepted = terminal.waitFor("after \"tap \"Accept and continue\"\"", printed);
    ASSERT_NE(accepted, std::string::npos);

    // The arrow up brings the line back; on the walkthrough it names nothing.
    terminal.type("\x1b[A\n");
    ASSERT_NE(terminal.waitFor("is called or shows \"Accept and continue\"", accepted), std::string::npos);

    terminal.type("quit\n");
    EXPECT_EQ(terminal.wait(), 0) << terminal.shown();
    EXPECT_TRUE(fs::exists(settingsFile())) << "ended through the background";
}

TEST_F(ProgramTest, ASignalDuringStartUpStillEndsThroughTheBackground) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::remove(settingsFile());
        // Without an end of its own: only the signal can end it. Before the program took the
        // signals from the start of main, this one would never have arrived.
        Program program(home_, {"--device", "iPhone 14"}, {signal});
        program.signal(signal);
        EXPECT_EQ(program.wait(), 0) << program.errorText();
        const auto stored = settings();
        EXPECT_TRUE(stored.count("previousAppVersion")) << "stamped on entering the background";
        EXPECT_EQ(stored.count("appOpenCount") ? stored.at("appOpenCount") : PropertyValue(), PropertyValue(std::int64_t{1}));
    }
}

TEST_F(ProgramTest, TerminationStoresTheSettingsAndTheNextStartReadsThem) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::remove(settingsFile());
        {
            Program program(home_, {"--device", "iPhone 14"});
            const auto first = program.readLine();
            ASSERT_TRUE(first.has_value()) << program.errorText();
            EXPECT_TRUE(first->ends_with(" s  at launch")) << *first << ": the main screen's text follows";
            program.signal(signal);
            EXPECT_EQ(program.wait(), 0) << program.errorText();
        }
        auto stored = settings();
        ASSERT_TRUE(stored.count("previousAppVersion")) << "stamped on entering the background";
        EXPECT_EQ(stored.at("appOpenCount"), PropertyValue(std::int64_t{1}));

        std::string errors;
        ASSERT_EQ(runToEnd({"--seconds", "1", "--device", "iPhone 14"}, nullptr, &errors), 0) << errors;
        EXPECT_EQ(errors.find("could not be read"), std::string::npos) << errors;
        EXPECT_EQ(settings().at("appOpenCount"), PropertyValue(std::int64_t{2})) << "read, then counted on";
    }
}

TEST_F(ProgramTest, SettingsOfAnOlderVersionAreMigratedOnce) {
    writeSettings({{"currentCalibrationFactor2", PropertyValue(1.25)},
                   {"lastCalibrationFactor2", PropertyValue(1.25)},
                   {"lastGuidesViewedAppVersion", PropertyValue("2.0")},
                   {"appOpenCount", PropertyValue(std::int64_t{41})}});
    std::string errors;
    ASSERT_EQ(runToEnd({"--seconds", "1", "--device", "iPhone 14"}, nullptr, &errors), 0) << errors;
    auto migrated = settings();
    // The migrated factor carries no device-calibration version, so the main screen's first
    // appearance retires it with the improved-measurement notice.
    const PropertyDictionary expected = {
        {"userCalibrationEnabled", PropertyValue(false)}, {"userCalibrationFactor", PropertyValue(1.0)},
        {"deviceCalibrationVersion", PropertyValue(std::int64_t{9})},
        {"currentCalibrationFactor2", PropertyValue(0.0)}, {"lastCalibrationFactor2", PropertyValue(0.0)},
        {"hasSeenGuides", PropertyValue(true)},          {"lastGuidesViewedAppVersion", PropertyValue("")},
        {"appOpenCount", PropertyValue(std::int64_t{42})},
    };
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(migrated.count(key)) << key;
        EXPECT_EQ(migrated.at(key), value) << key;
    }

    ASSERT_EQ(runToEnd({"--seconds", "1", "--device", "iPhone 14"}, nullptr, &errors), 0) << errors;
    auto again = settings();
    EXPECT_EQ(again.at("appOpenCount"), PropertyValue(std::int64_t{43}));
    again.erase("appOpenCount");
    migrated.erase("appOpenCount");
    EXPECT_EQ(again, migrated) << "the second start migrates nothing";
}

TEST_F(ProgramTest, AnUnreadableSettingsFileIsKeptAsideAndReported) {
    const std::string garbage = "<plist><dict><key>appOpenCount</key><integer>4";
    std::ofstream(settingsFile()) << garbage;
    std::string errors;
    ASSERT_EQ(runToEnd({"--seconds", "1", "--device", "iPhone 14"}, nullptr, &errors), 0) << errors;
    EXPECT_NE(errors.find("could not be read"), std::string::npos) << errors;

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(home_)) {
        if (entry.path().filename().string().rfind("settings.plist.unreadable-", 0) == 0) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(foundation::readFile(aside.front()), garbage) << "kept as it was";
    EXPECT_EQ(settings().at("appOpenCount"), PropertyValue(std::int64_t{1})) << "a fresh start";
}

TEST_F(ProgramTest, ASecondProgramOnTheSameDataFolderEndsAtOnceNamingTheFirst) {
    Program first(home_, {"--device", "iPhone 14"}, {}, Program::Input{"", true});
    ASSERT_TRUE(first.readLine().has_value()) << first.errorText();  // it has started

    std::string errors;
    EXPECT_EQ(runToEnd({"--device", "iPhone 14", "--seconds", "1"}, nullptr, &errors), 2);
    EXPECT_EQ(errors, "vantelo: the data folder " + home_.string() + " is in use by another vantelo (process " +
                          std::to_string(first.pid()) + "); one program at a time uses a data folder (VANTELO_HOME chooses another)\n");

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.errorText();
    EXPECT_EQ(settings().at("appOpenCount"), PropertyValue(std::int64_t{1})) << "the second program stored nothing";
}

TEST_F(ProgramTest, ALockFileThatCannotBeWrittenStillKeepsASecondProgramOut) {
    // A folder in the lock file's place, and a file the program may only read (as one left by a
    // run under another user): the lock holds, the data folder is used, and nothing says the
    // settings are kept in memory.
    struct Case {
        const char* name;
        void (*make)(const fs::path& lockFile);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& lockFile) { fs::create_directories(lockFile / "inside"); }},
        {"a read-only file",
         [](const fs::path& lockFile) {
             std::ofstream(lockFile) << "1\n";
             fs::permissions(lockFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = home_ / c.name;
        fs::create_directories(home);
        c.make(home / "vantelo.lock");
        Program first(home, {"--device", "iPhone 14"}, {}, Program::Input{"", true});
        ASSERT_TRUE(first.readLine().has_value()) << first.errorText();  // it has started

        Program second(home, {"--device", "iPhone 14", "--seconds", "1"});
        EXPECT_EQ(second.wait(), 2);
        EXPECT_EQ(second.errorText(), "vantelo: the data folder " + home.string() + " is in use by another vantelo (process " +
                                          std::to_string(first.pid()) +
                                          "); one program at a time uses a data folder (VANTELO_HOME chooses another)\n");

        first.signal(SIGTERM);
        EXPECT_EQ(first.wait(), 0) << first.errorText();
        EXPECT_EQ(first.errorText(), "") << "the folder was usable";
        EXPECT_TRUE(fs::exists(home / "settings.plist")) << "the settings were stored in the folder";
    }
}

TEST_F(ProgramTest, TheProgramsOwnLinesBeginWithItsNameAndADataFolderThatIsAFileGivesOne) {
    std::ofstream(home_ / "file") << "not a folder";
    // Without a model, so that the application also has an error report to keep; with a
    // configuration value of the wrong kind.
    Program program(home_ / "file", {"--seconds", "1"}, {}, std::nullopt, {"VANTELO_REMOTE_CONTROL_SERVER_URL=ftp://lab.example"});
    EXPECT_EQ(program.wait(), 0) << program.errorText();
    std::vector<std::string> lines;
    std::istringstream errors(program.errorText());
    for (std::string line; std::getline(errors, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << program.errorText();
    EXPECT_EQ(lines[0], "vantelo: the data folder " + (home_ / "file").string() +
                            " cannot be used (a file, not a folder); the settings and reports are kept in memory while the program runs");
    EXPECT_EQ(lines[1].rfind("vantelo: VANTELO_REMOTE_CONTROL_SERVER_URL (remote_control.server_url) is not ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "vantelo: no model given: measuring as iPhone 14, the newest calibration (choose the model with --device; "
                        "`vantelo --device list` shows them)");
}

TEST_F(ProgramTest, AMailRecipientThatIsNoPlainAddressIsRefusedAtStartWithOneLine) {
    Program program(home_, {"automated-screenshots", "--seconds", "1"}, {}, std::nullopt,
                    {"VANTELO_MAIL_SUPPORT=support%2Cevil@example.com"});
    EXPECT_EQ(program.wait(), 0) << program.errorText();
    std::istringstream errors(program.errorText());
    std::vector<std::string> about;
    for (std::string line; std::getline(errors, line);) {
        if (line.find("VANTELO_MAIL_SUPPORT") != std::string::npos) about.push_back(line);
    }
    ASSERT_EQ(about.size(), 1u) << program.errorText();
    EXPECT_NE(about[0].find("VANTELO_MAIL_SUPPORT (mail.support) is not a plain e-mail address"), std::string::npos)
        << about[0];
}

TEST_F(ProgramTest, TheDesktopsLanguageIsTheInterfacesLanguage) {
    // One program per language, side by side; each prints the main screen in its language.
    const std::vector<std::pair<std::string, std::string>> languages{
        {"en_US.UTF-8", "en"}, {"de_DE.UTF-8", "de"}, {"fr_FR.UTF-8", "fr"}, {"es_ES.UTF-8", "es"},
        {"pt_BR.UTF-8", "pt"}, {"ru_RU.UTF-8", "ru"}, {"zh_CN.UTF-8", "zh-Hans"}, {"zh_TW.UTF-8", "zh-Hant"},
    };
    std::vector<std::unique_ptr<Program>> programs;
    for (const auto& [locale, key] : languages) {
        // The first of LANGUAGE, LC_ALL and LANG that is set names the desktop's language.
        vantelo::test::ScopedEnvironmentVariable language("LANGUAGE", locale);
        fs::create_directories(home_ / key);
        programs.push_back(std::make_unique<Program>(home_ / key, std::vector<std::string>{"automated-screenshots", "--seconds", "1"}));
    }
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const auto& key = languages[i].second;
        SCOPED_TRACE(key);
        ASSERT_EQ(programs[i]->wait(), 0) << programs[i]->errorText();
        std::ifstream table(foundation::resourcesDirectory() / "l10n" / (key + ".json"));
        const auto texts = nlohmann::json::parse(table);
        const std::string expected = "  label pageDescriptionLabel: " + texts.at("main.page_description.par.label").get<std::string>();
        const auto screen = lastScreen(programs[i]->remainingLines());
        EXPECT_NE(std::find(screen.begin(), screen.end(), expected), screen.end()) << expected << "\n"
                                                                                    << ::testing::PrintToString(screen);
    }
}

// A name server that has gone silent: every address the program uses (the guide site, the upload
// roots, the lab server) has a name whose lookup never answers. The upload of the device's data
// at the first frame and the developer screen's link to the lab are stuck in their lookups when
// the program is told to end; each way of ending still ends it at once, with the settings stored.
// The environment of a program with `library` (tests/app/preload) preloaded, and `variables`.
std::vector<std::string> withPreloaded(const char* library, std::vector<std::string> variables) {
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    variables.insert(variables.begin(),
                     {std::string("LD_PRELOAD=") + library,
                      // The library is loaded before the sanitizer's runtime.
                      std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") + ":verify_asan_link_order=0"});
    return variables;
}

// The environment of a program with the resolver that never answers for names ending in
// ".unanswered.test", and `variables`.
std::vector<std::string> withSilentNameServer(std::vector<std::string> variables) {
    return withPreloaded(UNANSWERED_NAME_LOOKUP, std::move(variables));
}

// The ways of ending the program, each timed from when it was asked.
enum class ProgramEnd { signal, quit, seconds };
struct ProgramEndCase {
    const char* name;
    ProgramEnd end;
};
constexpr ProgramEndCase kEveryProgramEnd[] = {
    {"SIGTERM", ProgramEnd::signal}, {"quit", ProgramEnd::quit}, {"--seconds", ProgramEnd::seconds}};

// What "at once" allows a sanitised program to end in on a machine loaded many times over: the
// faults these tests catch keep it waiting for tens of seconds or for ever, and a loaded machine
// alone has taken over a second.
constexpr double kEndsAtOnceSeconds = 10;

// Ends the program as `end` says (`--seconds` given as `seconds`: from the line of that second)
// and waits for it; how long it took from then, in seconds of the steady clock.
double endedIn(Program& program, ProgramEnd end, int seconds) {
    if (end == ProgramEnd::seconds) {
        const std::string last = "  " + std::to_string(seconds) + " s";
        for (auto line = program.readLine(); line && *line != last; line = program.readLine()) {
        }
    }
    const auto asked = std::chrono::steady_clock::now();
    if (end == ProgramEnd::signal) program.signal(SIGTERM);
    if (end == ProgramEnd::quit) program.send("quit");
    EXPECT_EQ(program.wait(), 0) << program.errorText();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
}

TEST_F(ProgramTest, EachWayOfEndingEndsAtOnceWhileNameLookupsHang) {
    const auto unanswered = withSilentNameServer({
        "VANTELO_SITE_MAKER_ROOT=https://site.unanswered.test",
        "VANTELO_SITE_BRAND_ROOT=https://brand.unanswered.test",
        "VANTELO_DATABASE_DEVICE_DATA_ROOT=https://data.unanswered.test",
        "VANTELO_DATABASE_SERIES_ROOT=https://series.unanswered.test",
        "VANTELO_REMOTE_CONTROL_SERVER_URL=wss://lab.unanswered.test",
        // A release version: a development build uploads nothing.
        "VANTELO_APP_VERSION=1.0.0",
    });
    constexpr int kSeconds = 12;
    for (const auto& c : kEveryProgramEnd) {
        SCOPED_TRACE(c.name);
        // Past the welcome and the walkthrough, with the developer button.
        writeSettings({{"hasAcceptedTerms", PropertyValue(true)},
                       {"hasViewedWalkthrough", PropertyValue(true)},
                       {"hasSeenGuides", PropertyValue(true)},
                       {"lastGuidesViewedAppVersion", PropertyValue("1.0.0")},
                       {"QDbTVTB2wQ", PropertyValue(true)}});
        std::vector<std::string> arguments{"--device", "iPhone 14"};
        if (c.end == ProgramEnd::seconds) arguments.insert(arguments.end(), {"--seconds", std::to_string(kSeconds)});
        Program program(home_, arguments, {}, Program::Input{"", true}, unanswered);
        // The resolver says on standard error when a lookup has begun not to answer.
        ASSERT_TRUE(program.waitForError("name lookup left unanswered: data.unanswered.test")) << program.errorText();
        for (const char* command : {"tap developerButton", "wait 1", "tap connectButton", "wait 1", "tap textField",
                                    "type 4711", "tap Connect"}) {
            program.send(command);
        }
        ASSERT_TRUE(program.waitForError("name lookup left unanswered: lab.unanswered.test")) << program.errorText();
        // While ending waited for curl's resolver thread, the program did not end at all.
        EXPECT_LT(endedIn(program, c.end, kSeconds), kEndsAtOnceSeconds);
        EXPECT_TRUE(settings().count("previousAppVersion")) << "stored on entering the background";
    }
}

// Every guide is a page whose one tag takes the parser tens of seconds (80 000 attributes after
// a form feed, which a reader that takes it for a blank reads as one value). Each way of ending
// the program, given while such a page is being read (the parser reports each reading it begins,
// tests/app/preload), ends it at once: the reading stops inside the tag.
TEST_F(ProgramTest, EachWayOfEndingEndsAtOnceWhileAPageIsRead) {
    if (network::NetlinkPathMonitorBackend::currentPath().status != network::Path::Status::satisfied) {
        GTEST_SKIP() << "this machine has no default route: the program takes it for offline and refreshes nothing";
    }
    vantelo::test::LoopbackSite site;
    const std::string page = vantelo::test::hostile::formFeedAttributes(80'000, false);
    for (vantelo::Guide guide : vantelo::allGuides) site.setHtml(vantelo::guideUrl(guide).substr(vantelo::guideSiteRoot().size()), page);
    const auto environment = withPreloaded(PAGE_READING_REPORT, {"VANTELO_SITE_MAKER_ROOT=" + site.root()});
    // The reading of one such page goes on for tens of seconds: it is under way at the end.
    constexpr int kSeconds = 5;
    for (const auto& c : kEveryProgramEnd) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"automated-screenshots"};
        if (c.end == ProgramEnd::seconds) arguments.insert(arguments.end(), {"--seconds", std::to_string(kSeconds)});
        Program program(home_, arguments, {}, Program::Input{"", true}, environment);
        ASSERT_TRUE(program.waitForError("page reading begun")) << program.errorText();
        // A few tenths of a second on a loaded machine; while the end waited for the tag it took
        // 40 s and more.
        EXPECT_LT(endedIn(program, c.end, kSeconds), kEndsAtOnceSeconds);
    }
}

// The same silent name server: each opening of the guides asks for their page, and the openings
// wait for the one lookup of the site's name under way instead of a lookup (and a thread) each.
TEST_F(ProgramTest, OpeningTheGuidesAgainWhileTheSitesLookupHangsLooksTheNameUpOnce) {
    const auto unanswered = withSilentNameServer(
        {"VANTELO_SITE_MAKER_ROOT=https://site.unanswered.test", "VANTELO_SITE_BRAND_ROOT=https://brand.unanswered.test"});
    writeSettings({{"hasAcceptedTerms", PropertyValue(true)},
                   {"hasViewedWalkthrough", PropertyValue(true)},
                   {"hasSeenGuides", PropertyValue(true)},
                   {"lastGuidesViewedAppVersion", PropertyValue("1.0.0")}});
    Program program(home_, {"--device", "iPhone 14"}, {}, Program::Input{"", true}, unanswered);
    for (int opening = 0; opening < 6; ++opening) {
        program.send("tap infoButton");
        program.send("tap closeButton");
    }
    const std::string asked = "name lookup left unanswered: site.unanswered.test";
    ASSERT_TRUE(program.waitForError(asked)) << program.errorText();
    program.send("quit");
    EXPECT_EQ(program.wait(), 0) << program.errorText();
    std::size_t lookups = 0;
    for (auto at = program.errorText().find(asked); at != std::string::npos; at = program.errorText().find(asked, at + 1)) {
        ++lookups;
    }
    EXPECT_EQ(lookups, 1u) << program.errorText();
}

TEST_F(ProgramTest, ALinkThatCannotBeOpenedSaysSoOnStderr) {
    // A machine without the desktop's opener, and one whose opener finds no browser.
    const fs::path opener = home_ / "opener";
    fs::create_directories(opener);
    fs::create_directories(home_ / "nothing");
    std::ofstream(opener / "xdg-open") << "#!/bin/sh\nexit 3\n";
    fs::permissions(opener / "xdg-open", fs::perms::owner_all);
    struct Case {
        const char* name;
        fs::path path;
        std::string why;
    };
    const Case cases[] = {
        {"no opener", home_ / "nothing", "xdg-open is not installed (package xdg-utils)"},
        {"no browser", opener, "xdg-open ended with status 3 (is a web browser installed?)"},
    };
    // Side by side, each in a folder of its own.
    std::vector<std::unique_ptr<Program>> programs;
    for (const auto& c : cases) {
        const fs::path home = home_ / c.name;
        fs::create_directories(home);
        ASSERT_TRUE(foundation::writeFileAtomically(home / "settings.plist",
                                                    foundation::writePropertyListXml({{"hasAcceptedTerms", PropertyValue(true)},
                                                                                      {"hasViewedWalkthrough", PropertyValue(true)},
                                                                                      {"hasSeenGuides", PropertyValue(true)}})));
        programs.push_back(std::make_unique<Program>(
            home, std::vector<std::string>{"--device", "iPhone 14"}, std::vector<int>{},
            Program::Input{"tap settingsButton\nwait 1\nswipe up\nwait 1\ntap Visit our website\n", true},
            std::vector<std::string>{"PATH=" + c.path.string()}));
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& program = *programs[i];
        EXPECT_TRUE(program.waitForError(" could not be opened: " + cases[i].why + "\n")) << program.errorText();
        EXPECT_NE(program.errorText().find("vantelo: the link https://"), std::string::npos) << program.errorText();
        program.send("quit");
        EXPECT_EQ(program.wait(), 0) << program.errorText();
    }
}

TEST_F(ProgramTest, TheFirstScreenIsPrintedOnceShownBeforeTheFirstCommand) {
    std::vector<std::string> lines;
    std::string errors;
    ASSERT_EQ(runToEnd({"automated-screenshots"}, &lines, &errors, Program::Input{"quit\n"}), 0) << errors;
    ASSERT_FALSE(lines.empty()) << errors;
    EXPECT_NE(lines.front().find(" s  at launch"), std::string::npos) << lines.front();
    const auto screen = lastScreen(lines, "at launch");
    EXPECT_NE(std::find(screen.begin(), screen.end(), "[MainViewController]"), screen.end()) << ::testing::PrintToString(lines);
}

TEST_F(ProgramTest, TheUnknownCommandsAnswerNamesHelpAndHelpFitsEightyColumns) {
    Program program(home_, {"--device", "iPhone 14"}, {}, Program::Input{"frobnicate\nhelp\nquit\n"});
    EXPECT_EQ(program.wait(), 4) << "a refused command from a pipe";
    EXPECT_NE(program.errorText().find("unknown command \"frobnicate\" (commands: tap, hold, swipe, drag, pick, type, message, "
                                       "volume, wait, show, help, quit)"),
              std::string::npos)
        << program.errorText();
    const auto lines = program.remainingLines();
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("  tap NAME", 0) == 0; });
    const auto last = std::find_if(first, lines.end(), [](const std::string& line) { return line.rfind("  quit ", 0) == 0; });
    ASSERT_NE(last, lines.end()) << ::testing::PrintToString(lines);
    for (auto line = first; line != last + 1; ++line) {
        const auto columns = std::count_if(line->begin(), line->end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
        EXPECT_LE(columns, 80) << *line;
    }
}

TEST_F(ProgramTest, OutputThatCannotBeWrittenEndsTheProgramWithItsStatusAndOneLine) {
    struct Case {
        const char* name;
        std::optional<fs::path> output;  // none: a pipe whose reader goes away after a line
        std::vector<std::string> arguments;
        std::string said;
    };
    // --seconds only bounds the program that would not notice.
    const std::vector<Case> cases{
        {"a full disk", fs::path("/dev/full"), {"automated-screenshots", "--seconds", "60"}, "(No space left on device)"},
        {"| head -1", std::nullopt, {"automated-screenshots", "--seconds", "60"}, "(Broken pipe)"},
    };
    std::vector<std::unique_ptr<Program>> programs;
    for (const auto& c : cases) {
        const fs::path home = home_ / (c.output ? "full" : "head");
        fs::create_directories(home);
        programs.push_back(std::make_unique<Program>(home, c.arguments, std::vector<int>{}, std::nullopt, std::vector<std::string>{}, c.output));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& program = *programs[i];
        if (!cases[i].output) {
            ASSERT_TRUE(program.readLine().has_value()) << program.errorText();
            program.closeOutput();
        }
        EXPECT_EQ(program.wait(), 5) << program.errorText();
        const std::string line = "vantelo: the output cannot be written " + cases[i].said + "\n";
        const auto at = program.errorText().find(line);
        EXPECT_NE(at, std::string::npos) << program.errorText();
        EXPECT_EQ(program.errorText().find("output", at + line.size()), std::string::npos) << "said once: " << program.errorText();
    }
}

}  // namespace
}  // namespace app
