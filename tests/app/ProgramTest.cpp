// The built program as a person runs it: a child process with its own data folder, read through
// its output. Waits are bounded and event-driven (output arriving, the process ending); a broken
// build fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "tests/app/PrintedScreens.h"
#include "tests/support/ScopedEnvironmentVariable.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;
using foundation::PropertyDictionary;
using foundation::PropertyValue;

// Generous: the checked build starts slowly under the sanitizers.
constexpr auto kPatience = std::chrono::seconds(120);

// The program running as a child, its standard output and error read through pipes.
class Program {
public:
    // `blocked`: signals the child starts with blocked. One sent right after the spawn then
    // waits, whatever the machine's speed, until the program unblocks it first thing in main:
    // for the program, a signal arriving at the very start of main, without a race.
    //
    // Standard input is /dev/null unless `input` is given: then a pipe that holds `input` and is
    // closed after it, or, with `keepInputOpen`, stays open until the program ends.
    struct Input {
        std::string text;
        bool keepOpen = false;
    };
    Program(const fs::path& home, const std::vector<std::string>& arguments, const std::vector<int>& blocked = {},
            const std::optional<Input>& input = std::nullopt) {
        int out[2];
        int err[2];
        int in[2] = {-1, -1};
        if (::pipe(out) != 0 || ::pipe(err) != 0 || (input && ::pipe(in) != 0)) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_addclose(&actions, in[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);

        std::vector<std::string> commandLine{VANTELO_PROGRAM};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : commandLine) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The test's own environment, with the program's data folder in the test's folder.
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            if (std::string(*variable).rfind("VANTELO_HOME=", 0) != 0) environment.emplace_back(*variable);
        }
        environment.push_back("VANTELO_HOME=" + home.string());
        std::vector<char*> envp;
        for (auto& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t mask;
        sigemptyset(&mask);
        for (int signal : blocked) sigaddset(&mask, signal);
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        const int failed = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (input) {
            ::close(in[0]);
            // Small enough for the pipe's buffer: written whole before the program reads.
            if (::write(in[1], input->text.data(), input->text.size()) != static_cast<ssize_t>(input->text.size())) {
                throw std::runtime_error("the input could not be written");
            }
            if (input->keepOpen) {
                in_ = in[1];
            } else {
                ::close(in[1]);
            }
        }
        if (failed != 0) throw std::runtime_error("the program could not be started");
    }

    ~Program() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
        if (in_ >= 0) ::close(in_);
    }

    // The next line of standard output; none when the program closed it or time ran out.
    std::optional<std::string> readLine() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            if (auto newline = outText_.find('\n', consumed_); newline != std::string::npos) {
                std::string line = outText_.substr(consumed_, newline - consumed_);
                consumed_ = newline + 1;
                return line;
            }
            if (outClosed_ || !pump(deadline)) return std::nullopt;
        }
    }

    void signal(int number) { ::kill(pid_, number); }

    // Waits for the end (reading what is left); the exit status, or 128 + signal.
    int wait() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while ((!outClosed_ || !errClosed_) && pump(deadline)) {
        }
        if (!outClosed_ || !errClosed_) {
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return *status_;
    }

    std::vector<std::string> remainingLines() {
        std::vector<std::string> lines;
        std::istringstream rest(outText_.substr(consumed_));
        for (std::string line; std::getline(rest, line);) lines.push_back(line);
        consumed_ = outText_.size();
        return lines;
    }
    const std::string& errorText() const { return errText_; }

private:
    // Reads whatever arrives next on either stream; false when nothing came before the deadline.
    bool pump(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{outClosed_ ? -1 : out_, POLLIN, 0}, {errClosed_ ? -1 : err_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
        drain(fds[0], out_, outText_, outClosed_);
        drain(fds[1], err_, errText_, errClosed_);
        return true;
    }
    static void drain(const pollfd& fd, int descriptor, std::string& text, bool& closed) {
        if (fd.fd < 0 || fd.revents == 0) return;
        char buffer[4096];
        const auto got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::size_t consumed_ = 0;
    bool outClosed_ = false;
    bool errClosed_ = false;
    std::optional<int> status_;
};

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
    EXPECT_EQ(lines.front(), "   1 s");
    const auto screen = lastScreen(lines);
    for (const char* line : {"[MainViewController]", "  label measurementUnitLabel: PPFD",
                             "  label measurementValueLabel: 806", "  button lightSourceMenuButton: (image led-fs)"}) {
        EXPECT_NE(std::find(screen.begin(), screen.end(), line), screen.end()) << line;
    }
    EXPECT_EQ(settings().at("appOpenCount"), PropertyValue(std::int64_t{7})) << "the mode's preset";
}

TEST_F(ProgramTest, CommandsThroughAPipeSwipeToTheDliPageAndTheEndOfInputLeavesItRunning) {
    std::vector<std::string> lines;
    std::string errors;
    ASSERT_EQ(runToEnd({"automated-screenshots", "--seconds", "3"}, &lines, &errors, Program::Input{"swipe left\nwait 1\nshow\n"}), 0)
        << errors;
    // The input ended at once; the program went on: a second later it showed the page on request,
    // and by its end the value had settled (the first second still averages in the sample taken
    // before the colour temperature was known).
    const auto shown = lastScreen(lines, "after \"show\"");
    for (const char* line : {"[MainViewController]", "  label measurementUnitLabel: DLI", "  page paginationControl: 2 of 4"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line << "\n" << ::testing::PrintToString(shown);
    }
    const auto last = lastScreen(lines);
    for (const char* line : {"  label measurementUnitLabel: DLI", "  label measurementValueLabel: 52.2"}) {
        EXPECT_NE(std::find(last.begin(), last.end(), line), last.end()) << line << "\n" << ::testing::PrintToString(last);
    }
    EXPECT_EQ(errors.find("vantelo: \""), std::string::npos) << errors;
}

TEST_F(ProgramTest, QuitOnThePipeEndsWithSuccessAndASignalEndsAnIdleConsole) {
    {
        // A fresh folder: the terms are the screen on top.
        Program program(home_, {"--device", "iPhone 14"}, {}, Program::Input{"tap nowhere\nquit\n"});
        EXPECT_EQ(program.wait(), 0) << program.errorText();
        EXPECT_NE(program.errorText().find("vantelo: nothing on WelcomeViewController is called or shows \"nowhere\"\n"),
                  std::string::npos)
            << program.errorText();
        EXPECT_TRUE(settings().count("previousAppVersion")) << "ended through the background";
    }
    // Input that never ends and never sends: the reading thread must not hold the program up.
    Program program(home_, {"--device", "iPhone 14"}, {}, Program::Input{"", true});
    ASSERT_TRUE(program.readLine().has_value()) << program.errorText();
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0) << program.errorText();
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
            EXPECT_EQ(*first, "   1 s") << "the main screen's text follows";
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

}  // namespace
}  // namespace app
