// The program's host in virtual time: the demonstration sequence, the readings it prints, and
// every way bad input ends it.
#include "app/MeterHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/DeviceEmulation.h"
#include "app/TouchConsole.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/av/CaptureDevice.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ReviewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/app/PrintedScreens.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/devmode/DeveloperModeStoryboard.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/FirebaseService.h"
#include "vantelo/calibration/CalibrationStoryboard.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/settings/SettingsStoryboard.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using test::lastScreen;

// Exact, whole-line search, so expectations quote a printed line in full, with its two-space
// indent and the kind of view before the name. A line with an extra suffix, such as a frame, does
// not match.
bool has(const std::vector<std::string>& screen, const std::string& line) {
    return std::find(screen.begin(), screen.end(), line) != screen.end();
}

// Splits on '\n' with getline, so a trailing newline adds no empty last element and empty text
// gives an empty vector. Each printed line becomes one element that can be compared with `has` or
// sorted.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// Each test gets its own `env`. Tests that run the program more than once in a loop call
// `env.relaunch()` before each case that needs a fresh program, with its settings and
// registrations made again.
class MeterHostTest : public ::testing::Test {
protected:
    // What one run left: the exit code, standard output split into lines, standard error whole,
    // and the virtual seconds the host ran. `seconds` stays 0 when the arguments did not parse,
    // because then no virtual time is moved.
    struct Outcome {
        int exitCode = -1;
        std::vector<std::string> out;
        std::string err;
        double seconds = 0;  // virtual time it ran for
    };

    // Runs the host as the program would, moving virtual time in engine ticks and draining the
    // camera's queues between them; gives up after `limit` seconds of virtual time.
    // `input`: lines for the touch console, as they would come from standard input.
    Outcome run(const std::vector<std::string>& arguments, double limit = 60, const std::vector<std::string>& input = {}) {
        // Streams local to this run, so an outcome holds only what this run printed, even when a
        // test calls `run` several times.
        std::ostringstream out;
        std::ostringstream err;
        Outcome outcome;
        // As the application's entry point hands them on.
        std::vector<std::string> commandLine{"vantelo"};
        // The process arguments carry the program name first, followed by the options exactly as
        // `ProgramOptions::parse` receives them.
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        // Stored before the host exists, so code that reads the process's arguments while the host
        // runs sees the same words the options were parsed from.
        foundation::ProcessInfo::processInfo().setArguments(commandLine);
        auto parsed = ProgramOptions::parse(arguments);
        // On a parse failure the error text from `parse` is not printed here. `runProgram` is
        // handed the same arguments and does its own printing, returning the exit code, `badInput`
        // in the bad-argument tests.
        if (std::holds_alternative<std::string>(parsed)) {
            outcome.exitCode = MeterHost::runProgram(arguments, out, err);
        } else {
            // The host writes its readings and screens to `out`, and its complaints and refusals
            // to `err`.
            MeterHost host(std::get<ProgramOptions>(parsed), out, err);
            // The environment's clock is not reset between runs in one test, so both the limit and
            // `seconds` are measured from this moment.
            const double start = env.now();
            // Every console line is queued before start, as from a pipe. They are then taken in
            // order as the program reaches them; for example, a first `wait` only begins once the
            // first screen is still.
            for (const auto& line : input) host.console()->receive(line);
            // When `start` returns false no time is moved. The host is still expected to count as
            // finished and to have its exit code.
            if (host.start()) {
                // Steps of 0.04 s until the host ends, so the default limit of 60 s allows at most
                // 1500 steps. Draining first lets queued work run at the current time before the
                // clock moves.
                while (!host.isFinished() && env.now() - start < limit) {
                    env.drain();
                    env.advanceBy(0.04);
                }
            }
            // A run that reaches the limit is a failure, but the outcome is still returned with
            // whatever exit code the host has, so the remaining expectations report too.
            EXPECT_TRUE(host.isFinished()) << "the host did not end by itself";
            outcome.exitCode = host.exitCode();
            outcome.seconds = env.now() - start;
        }
        // Standard output becomes lines so that `lastScreen` and `has` can pick out one printed
        // screen.
        outcome.out = lines(out.str());
        outcome.err = err.str();
        return outcome;
    }

    // Creates the parent folders first, so a name with a subfolder works. The temporary ofstream
    // is closed at the end of the statement, so the file is complete before the returned path is
    // used.
    fs::path writeFile(const std::string& name, const std::string& content) {
        const fs::path file = env.directory() / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << content;
        return file;
    }

    // A one-frame sequence with these exposure values (JSON texts).
    fs::path sequence(const std::string& exposureTime, const std::string& iso, const std::string& gains,
                      const std::string& aperture = "2.2") {
        // A 640×480 one-channel frame of uniform grey 128. It is written into the same folder as
        // the JSON, so the relative name "frame.png" inside the JSON refers to it.
        vantelo::test::writeImageFile(env.directory() / "frame.png", cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)));
        // The values are spliced in as raw JSON text, not as numbers. So "null", "-1" or "1e39"
        // reach the frames reader exactly as a hand-written file would give them; for example,
        // exposureTime "0" becomes `"exposureTime": 0`.
        return writeFile("one.json", R"({"frames": [{"image": "frame.png", "aperture": )" + aperture + R"(, "exposureTime": )" +
                                         exposureTime + R"(, "iso": )" + iso +
                                         R"(, "targetOffset": 0, "whiteBalanceGains": )" + gains + "}]}");
    }

    // The screens the settings and the calibration tests go through, as the program registers them.
    static void registerSettingsAndCalibration() {
        // The interface extensions and files come first, then the calibration and settings
        // storyboards. Without those two registrations, `tap settingsButton` and `tap Calibrate`
        // would find no screen to open.
        vantelo::installInterfaceExtensions();
        vantelo::registerInterfaceFiles();
        vantelo::registerCalibrationStoryboard();
        vantelo::registerSettingsStoryboard();
    }

    // A returning user (terms accepted, walkthrough seen) whom the main screen greets.
    static void returningUserOnTheMainScreen() {
        // Only the interface, without the settings or calibration storyboards.
        vantelo::installInterfaceExtensions();
        vantelo::registerInterfaceFiles();
        auto& defaults = foundation::UserDefaults::standard();
        // With both flags true, the start skips the terms and the walkthrough, so the first
        // printed screen is headed [MainViewController].
        defaults.setBool("hasAcceptedTerms", true);
        defaults.setBool("hasViewedWalkthrough", true);
    }

    vantelo::test::TestEnvironment env;
};

// Sixteen seconds on the demonstration give sixteen readings lines, one for each second. The index
// into `out` is the second minus one.
TEST_F(MeterHostTest, DemonstrationShowsChangingReadingsAndTheDiffuserLifted) {
    const auto outcome = run({"--seconds", "16", "--device", "iPhone 14"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success);
    EXPECT_EQ(outcome.err, "");
    ASSERT_EQ(outcome.out.size(), 16u);
    // A tolerance of 0.05 s covers one engine tick of 0.04 s past the requested end.
    EXPECT_NEAR(outcome.seconds, 16, 0.05);

    // The lamp brightens from 350 to 3000 lux and dims to 700 under the paper; lifting the paper
    // shows for three seconds at the paper's factor until three sharp frames in a row decide.
    const auto luxOf = [](const std::string& line) { return std::stod(line.substr(8)); };
    // `luxOf` reads from character 8, past the time column: in "   1 s  350 lux (…", the four-wide
    // seconds and " s  " take eight characters. `stod` then stops at the blank after 350.
    EXPECT_EQ(luxOf(outcome.out[0]), 350) << outcome.out[0];
    // By the seventh second the lamp is near its peak; 2990 leaves room for a ramp that has not
    // quite reached 3000.
    EXPECT_GE(luxOf(outcome.out[6]), 2990) << outcome.out[6];
    EXPECT_EQ(luxOf(outcome.out[9]), 700) << outcome.out[9];
    EXPECT_EQ(luxOf(outcome.out[15]), 700) << outcome.out[15];
    EXPECT_NE(outcome.out[0].find("light source cfl  diffuser paper, on the camera"), std::string::npos) << outcome.out[0];
    // The twelfth line still reads the paper on the camera, and the thirteenth is the first to
    // report it lifted after three sharp frames.
    EXPECT_NE(outcome.out[11].find("diffuser paper, on the camera"), std::string::npos) << outcome.out[11];
    EXPECT_NE(outcome.out[12].find("diffuser paper, lifted (sharp image)"), std::string::npos) << outcome.out[12];
    // 700 lux is 700 / 10.764 ≈ 65.03 foot-candles, which prints as 65.0.
    EXPECT_NE(outcome.out[15].find(" 700 lux (65.0 fc)"), std::string::npos) << outcome.out[15];
    // Every line carries every unit, including the 18-hour day that the DLI is given for.
    for (const auto& line : outcome.out) {
        for (const char* part : {" lux (", " fc)  PPFD ", " µmol/m²/s  DLI ", " mol/m²/day (18 h)  ", " K  light source "}) {
            EXPECT_NE(line.find(part), std::string::npos) << line;
        }
    }
}

// Without --device the run still succeeds. It says on stderr which model is measured, never the
// host machine's own identifier.
TEST_F(MeterHostTest, WithoutAModelTheStartSaysWhichOneIsMeasuredNotTheMachinesArchitecture) {
    const auto outcome = run({"--seconds", "1"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success);
    EXPECT_EQ(outcome.err, "vantelo: no model given: measuring as iPhone 14, the newest calibration (choose the model with "
                           "--device; `vantelo --device list` shows them)\n");
    EXPECT_EQ(outcome.err.find(device::ModelCatalogue::hostMachineIdentifier()), std::string::npos) << outcome.err;
    // Measured as an iPhone 14, it has that phone's screen.
    EXPECT_EQ(ui::Screen::main().bounds(), (ui::Rect{0, 0, 390, 844}));
    EXPECT_EQ(ui::Screen::main().nativeBounds(), (ui::Rect{0, 0, 1170, 2532}));
    ASSERT_EQ(outcome.out.size(), 1u);
    EXPECT_NE(outcome.out[0].find(" 350 lux"), std::string::npos);
}

// iPhone 4 is a known model without a calibration. Its note names the fallback but omits the
// advice to choose a model, since one was chosen.
TEST_F(MeterHostTest, AModelWithoutCalibrationChosenOnTheCommandLineIsNotToldToChooseOne) {
    const auto outcome = run({"--seconds", "1", "--device", "iphone 4"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success);
    EXPECT_EQ(outcome.err, "vantelo: no calibration for iPhone 4; measuring as iPhone 14, the newest calibration\n");
}

// Matching ignores case and accepts identifiers: "IPHONE 14" is the iPhone 14 and "iphone15,2" is
// the iPhone 14 Pro. The XR's display name ends in U+0280, yet a plain typed R still finds it.
TEST_F(MeterHostTest, DeviceNamesAreMatchedAsTyped) {
    for (const auto& [typed, displayName] : std::vector<std::pair<std::string, std::string>>{
             {"iPhone XR", "iPhone X\u0280"}, {"IPHONE 14", "iPhone 14"}, {"iphone15,2", "iPhone 14 Pro"}}) {
        const auto outcome = run({"--seconds", "1", "--device=" + typed});
        EXPECT_EQ(outcome.exitCode, MeterHost::success) << typed << ": " << outcome.err;
        // `current()` reflects the model of the run just made, since each run sets it anew.
        EXPECT_EQ(device::ModelCatalogue::shared().current().displayName, displayName);
    }
}

// `--device list` prints exactly `modelList` of the catalogue, one model to a line with its
// identifier. Models without a front camera, such as the HomePod, are left out.
TEST_F(MeterHostTest, TheModelsWithAFrontCameraAreListedOneALineAndABadNameGetsTheClosest) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(MeterHost::runProgram({"--device", "list"}, out, err), MeterHost::success);
    EXPECT_EQ(out.str(), modelList(device::ModelCatalogue::shared()));
    EXPECT_NE(out.str().find("\niPhone 14  (iPhone14,7)\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("HomePod"), std::string::npos) << "it has no camera to measure with";
    EXPECT_EQ(err.str(), "");

    // At most three suggestions, display names before identifiers; an identifier is followed by
    // its model's name in parentheses. A name with nothing close gets no "the closest" part. A
    // known model without a camera gets its own reason.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"iPhone 14 Pro Maxx", "vantelo: unknown device model \"iPhone 14 Pro Maxx\"; the closest: \"iPhone 14 Pro Max\", "
                               "\"iPhone 11 Pro Max\", \"iPhone 12 Pro Max\"; `vantelo --device list` shows them all\n"},
        // Display names before identifiers, and an identifier with its model's name.
        {"iPhone15,9", "vantelo: unknown device model \"iPhone15,9\"; the closest: \"iPhone 15\", \"iPhone15,2\" (iPhone 14 Pro), "
                       "\"iPhone15,3\" (iPhone 14 Pro Max); `vantelo --device list` shows them all\n"},
        {"Nokia 3310", "vantelo: unknown device model \"Nokia 3310\"; `vantelo --device list` shows them all\n"},
        {"homepod", "vantelo: the HomePod has no front camera to measure with; `vantelo --device list` shows the models "
                    "that have one\n"},
    };
    // Each bad name ends the run with `badInput` and prints no readings at all.
    for (const auto& [name, message] : cases) {
        const auto outcome = run({"--device", name});
        EXPECT_EQ(outcome.exitCode, MeterHost::badInput) << name;
        EXPECT_EQ(outcome.err, message);
        EXPECT_TRUE(outcome.out.empty()) << name;
    }
}

// A name that differs from exactly one model only in case, blanks or punctuation is taken as that
// model. The run succeeds with one stderr line saying how it was read; "iphone 15 2" is read as
// the identifier iPhone15,2.
TEST_F(MeterHostTest, ANameSpelledAsOneModelButForCaseBlanksAndPunctuationIsThatModel) {
    // The comparison that suggests a model: where it finds one model only, that one is meant.
    for (const auto& [typed, displayName] : std::vector<std::pair<std::string, std::string>>{
             {"iphone14", "iPhone 14"}, {"iphone14pro", "iPhone 14 Pro"}, {"IPhone-SE (3rd generation)", "iPhone SE (3rd generation)"},
             {"iphone 15 2", "iPhone 14 Pro"}}) {
        SCOPED_TRACE(typed);
        const auto outcome = run({"--seconds", "1", "--device", typed});
        EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
        EXPECT_EQ(device::ModelCatalogue::shared().current().displayName, displayName);
        EXPECT_EQ(outcome.err, "vantelo: \"" + typed + "\" taken as the " + displayName + "\n");
    }
}

// A bad model stored in the settings is a bad input like one on the command line. The message
// names the setting and the settings file's path so a person can edit it.
TEST_F(MeterHostTest, ABadModelInTheSettingsNamesTheSettingsFile) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString("emulatedDeviceModel", "Nokia 3310");
    const auto outcome = run({"--seconds", "1"});
    EXPECT_EQ(outcome.exitCode, MeterHost::badInput);
    EXPECT_EQ(outcome.err, "vantelo: unknown device model \"Nokia 3310\" in the setting \"emulatedDeviceModel\" of " +
                               defaults.file().string() + "; `vantelo --device list` shows them all\n");
    // Reading the setting does not rewrite it; the stored text stays as it was.
    EXPECT_EQ(defaults.string("emulatedDeviceModel"), "Nokia 3310") << "the stored value is left alone";
}

// Every bad argument gives exactly one line, "vantelo: REASON; see `vantelo --help`". The upper
// bound 31536000 is 365 × 86400, a year of seconds. Both the "--seconds=0" and "-x" cases show
// that the = form and a bad first word are caught.
TEST_F(MeterHostTest, BadArgumentsEndWithOneLineThatPointsToTheHelp) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "abc"}, "--seconds needs a whole number from 1 to 31536000, not \"abc\""},
        {{"--seconds", "0"}, "--seconds needs a whole number from 1 to 31536000, not \"0\""},
        {{"--seconds", "-3"}, "--seconds needs a whole number from 1 to 31536000, not \"-3\""},
        {{"--seconds", "1.5"}, "--seconds needs a whole number from 1 to 31536000, not \"1.5\""},
        {{"--seconds", "nan"}, "--seconds needs a whole number from 1 to 31536000, not \"nan\""},
        {{"--seconds", "99999999999"}, "--seconds needs a whole number from 1 to 31536000, not \"99999999999\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", ""}, "--frames needs a file"},
        {{"--fast"}, "unknown option \"--fast\""},
        {{"-x", "--seconds", "1"}, "unknown option \"-x\""},
        {{"--seconds=0"}, "--seconds needs a whole number from 1 to 31536000, not \"0\""},
        {{"--device="}, "--device needs a model name (--device list shows them)"},
    };
    for (const auto& [arguments, reason] : cases) {
        const auto outcome = run(arguments);
        // The last argument is enough to tell the cases apart in a failure message.
        EXPECT_EQ(outcome.exitCode, MeterHost::badInput) << arguments.back();
        EXPECT_EQ(outcome.err, "vantelo: " + reason + "; see `vantelo --help`\n");
        EXPECT_TRUE(outcome.out.empty());
    }
    std::ostringstream out;
    std::ostringstream err;
    // --help alone succeeds. `rfind(…, 0) == 0` is a starts-with test: the usage text must open
    // with "usage: vantelo".
    EXPECT_EQ(MeterHost::runProgram({"--help"}, out, err), MeterHost::success);
    EXPECT_EQ(out.str().rfind("usage: vantelo", 0), 0u);
}

TEST_F(MeterHostTest, TheHelpNamesTheDataFolderAndTheEnvironmentsOverrides) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(MeterHost::runProgram({"--help"}, out, err), MeterHost::success);
    // The help names the resolved data folder on a line of its own, the order in which it is
    // looked for, and how the environment overrides settings.
    for (const std::string& part : {"\nData folder: " + foundation::dataDirectory().string() + "\n",
                                   std::string("$VANTELO_HOME,\nelse $XDG_DATA_HOME/vantelo, else ~/.local/share/vantelo"),
                                   std::string("VANTELO_REMOTE_CONTROL_SERVER_URL="), std::string("variable VANTELO_ and its key in capitals"),
                                   std::string("4 when commands came from a pipe or a file")}) {
        EXPECT_NE(out.str().find(part), std::string::npos) << part << "\n" << out.str();
    }
}

TEST_F(MeterHostTest, WordsTheApplicationDoesNotKnowGetALineEachAndAreLeftToIt) {
    // Words not beginning with -- are left to the application, as is anything after "--". Each
    // unknown one gets a warning line, and the run still succeeds. The singular
    // "automated-screenshot" is unknown, hence the hint at the plural.
    const auto outcome = run({"help", "automated-screenshot", "--seconds=1", "--device", "iPhone 14", "--", "-AppleLanguages"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    std::string expected;
    for (const char* word : {"help", "automated-screenshot", "-AppleLanguages"}) {
        expected += std::string("vantelo: the application knows no launch argument \"") + word +
                    "\" and ignores it (it knows automated-screenshots; options begin with --, see `vantelo --help`)\n";
    }
    EXPECT_EQ(outcome.err, expected);
    // Because the screenshot word was misspelled, the run measures as the demonstration does: one
    // second, one line, 350 lux.
    ASSERT_EQ(outcome.out.size(), 1u);
    EXPECT_NE(outcome.out[0].find(" 350 lux"), std::string::npos) << outcome.out[0];
}

// In screenshot mode the still frames replace the camera, so no model warning is printed and the
// camera is never asked for. Three seconds give three lines.
TEST_F(MeterHostTest, ScreenshotModeShowsTheStillFramesReadingsWithoutACamera) {
    const auto outcome = run({"automated-screenshots", "--seconds", "3"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    EXPECT_EQ(outcome.err, "") << "no model given, but no camera either";
    ASSERT_EQ(outcome.out.size(), 3u);
    // The first second still holds the sample taken before the colour temperature was known.
    EXPECT_EQ(outcome.out[0],
              "   1 s  43276 lux (4020.4 fc)  PPFD 806.7 µmol/m²/s  DLI 52.27 mol/m²/day (18 h)  3500 K  light source "
              "led_fs  diffuser paper, detecting");
    for (int second : {1, 2}) {
        EXPECT_NE(outcome.out[second].find(" 43276 lux (4020.4 fc)  PPFD 806.0 µmol/m²/s  DLI 52.23 mol/m²/day (18 h)  3500 K"),
                  std::string::npos)
            << outcome.out[second];
    }
    // An empty optional means access was never requested, as opposed to granted or refused.
    EXPECT_FALSE(vantelo::CameraService::shared().hasCameraAccess.load().has_value()) << "the camera was never asked for";
}

// With the interface registered, screenshot mode prints an "at launch" heading and then the main
// screen. `lastScreen` gives the screen as last printed, on its first page, PPFD.
TEST_F(MeterHostTest, WithTheApplicationsInterfaceFilesScreenshotModeShowsTheMainScreen) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    const auto outcome = run({"automated-screenshots", "--seconds", "3"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_TRUE(outcome.out.front().ends_with(" s  at launch")) << outcome.out.front();
    const auto screen = lastScreen(outcome.out);
    for (const char* line : {"[MainViewController]", "  label pageDescriptionLabel: Light for photosynthesis",
                             "  label measurementValueLabel: 806", "  label measurementUnitLabel: PPFD",
                             "  page paginationControl: 1 of 4", "  button lightSourceMenuButton: (image led-fs)"}) {
        EXPECT_NE(std::find(screen.begin(), screen.end(), line), screen.end()) << line;
    }
    EXPECT_FALSE(vantelo::CameraService::shared().hasCameraAccess.load().has_value()) << "no camera in screenshot mode";
}

// The reading changes every second on the demonstration: printing the whole screen each time
// would scroll the console's answers away.
TEST_F(MeterHostTest, BetweenCommandsOnlyWhatChangedIsPrinted) {
    // Past the terms and the walkthrough, so the screen printed at launch is the main screen and
    // not the terms.
    returningUserOnTheMainScreen();
    const auto outcome = run({"--seconds", "21", "--device", "iPhone 14"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    ASSERT_GE(outcome.out.size(), 2u);
    EXPECT_TRUE(outcome.out[0].ends_with(" s  at launch")) << outcome.out[0];
    EXPECT_EQ(outcome.out[1], "[MainViewController]") << "the whole screen first";
    // The search starts past the launch heading, so `second` lands on the next heading, where the
    // lines printed between commands begin.
    const auto second = std::find_if(outcome.out.begin() + 1, outcome.out.end(), test::isHeading);
    // Lines from that heading to the end. Twenty seconds at no more than two lines each keeps this
    // at or under 40, which a full screen each second would exceed.
    const auto printed = outcome.out.end() - second;
    EXPECT_LE(printed, 40) << "20 s, at most 2 lines a second\n" << ::testing::PrintToString(outcome.out);
    // At least ten changed readings in twenty seconds show the changes are printed, not dropped.
    EXPECT_GE(std::count_if(second, outcome.out.end(),
                            [](const std::string& line) { return line.starts_with("  label measurementValueLabel: "); }),
              10)
        << "the reading, as it changes\n" << ::testing::PrintToString(outcome.out);
    // Read into the screen printed first, the changes give the screen as it is at the end.
    auto read = lastScreen(outcome.out);
    // Both are sorted, so only the set of lines must agree, not their order.
    auto shown = lines(ui::textSnapshot(*ui::Application::shared().keyWindow()));
    std::sort(read.begin(), read.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(read, shown);
}

// The main screen loads after the start-up has finished, as on the phone: what the start-up
// counts and presets reaches the first screen.
TEST_F(MeterHostTest, TheFirstScreenSeesTheOpeningTheStartUpCounted) {
    // Stored 27, the start-up counts this opening as the 28th before the main screen loads, and
    // the 28th opening triggers a single review request.
    returningUserOnTheMainScreen();
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger("appOpenCount", 27);
    const auto outcome = run({"--device", "iPhone 14", "--seconds", "1"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    EXPECT_EQ(defaults.integer("appOpenCount"), 28);
    EXPECT_EQ(store::ReviewController::requestCount(), 1u) << "the 28th opening asks for a review";
    // The event being recorded shows that analytics was already set up when the main screen made
    // its request.
    const auto events = analytics::ProductAnalytics::shared().events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& event) { return event.name == "Request App Store review called"; }),
              1)
        << "recorded: the analytics service was set up before the screen asked";
}

// Screenshot mode presets its own start over stored values. Page index 2, index 9 (which no page
// has) and a text all end on the first page. The setting QDbTVTB2wQ, stored true, ends false with
// no developerButton shown.
TEST_F(MeterHostTest, ScreenshotModesPresetsReachTheFirstScreen) {
    // A page and a developer setting of the person's own, and stored values no screen writes.
    const std::pair<const char*, foundation::PropertyValue> pages[] = {
        {"the illuminance page", foundation::PropertyValue(std::int64_t{2})},
        {"no page", foundation::PropertyValue(std::int64_t{9})},
        {"a text", foundation::PropertyValue("the CCT page")},
    };
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        // Each case starts with a fresh environment, then registers the interface and stores the
        // two values again for that run.
        env.relaunch();
        vantelo::installInterfaceExtensions();
        vantelo::registerInterfaceFiles();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.set("currentPropertyIndex", page);
        defaults.setBool("QDbTVTB2wQ", true);
        const auto outcome = run({"automated-screenshots", "--seconds", "2"});
        EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
        const auto screen = lastScreen(outcome.out);
        EXPECT_TRUE(has(screen, "  page paginationControl: 1 of 4")) << ::testing::PrintToString(screen);
        EXPECT_TRUE(has(screen, "  label measurementUnitLabel: PPFD")) << ::testing::PrintToString(screen);
        EXPECT_FALSE(std::any_of(screen.begin(), screen.end(),
                                 [](const std::string& line) { return line.find("developerButton") != std::string::npos; }))
            << ::testing::PrintToString(screen);
        // The presets are written back to the stored settings, not merely shown: the page index
        // reads 0 and the flag false after the run.
        EXPECT_EQ(defaults.integer("currentPropertyIndex"), 0);
        EXPECT_EQ(defaults.boolValue("QDbTVTB2wQ"), false);
    }
}

TEST_F(MeterHostTest, TheConsoleSwipesToTheDliPageAndShowsItOnRequest) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // The console's lines run inside the three seconds: the swipe, a second's wait, then a
    // printout of the screen.
    const auto outcome = run({"automated-screenshots", "--seconds", "3"}, 60, {"swipe left", "wait 1", "show"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    // `lastScreen` with a heading text gives the screen printed under the last heading containing
    // it, here the DLI page, second of four.
    const auto swiped = lastScreen(outcome.out, "after \"swipe left\"");
    EXPECT_TRUE(has(swiped, "  label measurementUnitLabel: DLI")) << ::testing::PrintToString(swiped);
    EXPECT_TRUE(has(swiped, "  page paginationControl: 2 of 4")) << ::testing::PrintToString(swiped);
    // A second later the page still shows; its value has settled by the end (the first second
    // still averages in the sample taken before the colour temperature was known).
    const auto shown = lastScreen(outcome.out, "after \"show\"");
    EXPECT_TRUE(has(shown, "  label measurementUnitLabel: DLI")) << ::testing::PrintToString(shown);
    const auto last = lastScreen(outcome.out);
    EXPECT_TRUE(has(last, "  label measurementUnitLabel: DLI")) << ::testing::PrintToString(last);
    // DLI = PPFD × 18 h × 3600 s / 1,000,000: 806.0 × 64800 / 10⁶ ≈ 52.23, shown as 52.2.
    EXPECT_TRUE(has(last, "  label measurementValueLabel: 52.2")) << ::testing::PrintToString(last);
    // A refusal that quotes what was typed begins `vantelo: "`, so none may appear here.
    EXPECT_EQ(outcome.err.find("vantelo: \""), std::string::npos) << outcome.err;
}

// A person at a prompt types `help` first: the commands, one a line, as --help shows them.
TEST_F(MeterHostTest, HelpAtTheConsoleShowsTheCommandsOneALineAsTheHelpDoes) {
    // "help" typed at the console is a command, not a refusal, so nothing goes to stderr.
    const auto outcome = run({"automated-screenshots", "--seconds", "1"}, 60, {"help"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success);
    EXPECT_EQ(outcome.err, "") << "help is a command";
    std::ostringstream usage;
    std::ostringstream ignored;
    ASSERT_EQ(MeterHost::runProgram({"--help"}, usage, ignored), MeterHost::success);
    // `ConsoleCommand::summary` is the single list that both the console's help and --help must
    // contain line for line.
    const auto commands = lines(ConsoleCommand::summary());
    // Twelve verbs, each looked for as a line starting with "  verb " or, for a verb without
    // arguments, a line that is exactly "  verb".
    for (const char* verb : {"tap", "hold", "swipe", "drag", "pick", "type", "message", "volume", "wait", "show", "help", "quit"}) {
        SCOPED_TRACE(verb);
        const auto line = std::find_if(commands.begin(), commands.end(), [&](const std::string& each) {
            return each.rfind("  " + std::string(verb) + " ", 0) == 0 || each == "  " + std::string(verb);
        });
        ASSERT_NE(line, commands.end()) << ConsoleCommand::summary();
        EXPECT_TRUE(has(outcome.out, *line)) << ::testing::PrintToString(outcome.out);
        // Newlines on both sides make the match a whole line inside the usage text.
        EXPECT_NE(usage.str().find("\n" + *line + "\n"), std::string::npos) << usage.str();
    }
}

// `show frames` tells where each view lies, as a person checks a layout that looks wrong; the
// lines printed later are still told against the screen without frames.
TEST_F(MeterHostTest, ShowFramesPrintsWhereEachViewLies) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // On the iPhone SE the screen is 320 points wide, which fixes the frame checked next.
    const auto outcome = run({"automated-screenshots", "--device", "iPhone SE", "--seconds", "3"}, 60, {"show frames", "show"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    const auto framed = lastScreen(outcome.out, "after \"show frames\"");
    // A frame is printed as "@ (x,y w×h)". The hold button is centred: (320 − 96) / 2 = 112.
    EXPECT_TRUE(has(framed, "  button holdButton: (image hold-button) @ (112,460 96×96)")) << ::testing::PrintToString(framed);
    const auto plain = lastScreen(outcome.out, "after \"show\"");
    // The plain `show` that follows prints no frames, so the frame suffix belongs only to the
    // "show frames" command.
    EXPECT_TRUE(has(plain, "  button holdButton: (image hold-button)")) << ::testing::PrintToString(plain);
}

// `show frames` ends with what the layout check finds on the screen as shown, nothing when it
// finds nothing: a button moved under the status bar is named as the layout tests name it.
TEST_F(MeterHostTest, ShowFramesEndsWithWhatTheLayoutCheckFinds) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    std::ostringstream out;
    std::ostringstream err;
    // The host is built directly, not through `run`, so the test can move a view between two
    // commands. `std::get` relies on these arguments parsing.
    const std::vector<std::string> arguments{"automated-screenshots", "--device", "iPhone SE"};
    // The process arguments are set by hand, as `run` does, before the host is made.
    foundation::ProcessInfo::processInfo().setArguments({"vantelo", "automated-screenshots", "--device", "iPhone SE"});
    MeterHost host(std::get<ProgramOptions>(ProgramOptions::parse(arguments)), out, err);
    ASSERT_TRUE(host.start()) << err.str();
    // 50 ticks of 0.04 s is two virtual seconds, long enough for the first screen and for each
    // command's print.
    const auto settle = [&] {
        for (int i = 0; i < 50; ++i) {
            env.drain();
            env.advanceBy(0.04);
        }
    };
    settle();
    // Sends "show frames", lets it print, and returns only the layout check's lines from that
    // printout, an empty list when the check finds nothing.
    const auto checked = [&] {
        host.console()->receive("show frames");
        settle();
        std::vector<std::string> found;
        for (const auto& line : lastScreen(lines(out.str()), "after \"show frames\"")) {
            if (line.starts_with("layout check: ")) found.push_back(line);
        }
        return found;
    };
    // The screen as built must pass the check, so the one finding below comes from the moved
    // button alone.
    EXPECT_EQ(checked(), std::vector<std::string>{}) << out.str();

    auto window = ui::Application::shared().keyWindow();
    ASSERT_TRUE(window);
    std::shared_ptr<ui::View> settings;
    // A lambda cannot name itself, so it is handed itself as `self` to recurse. It walks the whole
    // tree, and a later match overwrites an earlier one.
    const auto find = [&](auto&& self, const std::shared_ptr<ui::View>& view) -> void {
        if (view->outletName() == "settingsButton") settings = view;
        for (const auto& child : view->subviews()) self(self, child);
    };
    find(find, window);
    ASSERT_TRUE(settings);
    // Moved to y = 0, into the status bar's 20 points on the SE. The safe area there is 0,20 with
    // 568 − 20 = 548 points of height.
    settings->setFrame({270, 0, 44, 44});
    EXPECT_EQ(checked(), std::vector<std::string>{"layout check: [MainViewController] settingsButton (270,0 44×44) lies outside the safe area (0,20 320×548)"})
        << out.str();
    // The host is quit and given time to end before it is destroyed at the end of scope.
    host.console()->receive("quit");
    settle();
}

TEST_F(MeterHostTest, TheConsoleHoldsTheReadingWhileItsFingerRests) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // The finger rests for 1.5 s inside a three-second run, so the first second's printout falls
    // while it is down.
    const auto outcome = run({"automated-screenshots", "--seconds", "3"}, 60, {"hold holdButton 1.5"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    // The screen printed under the first second's heading, taken while the finger still rests.
    const auto held = lastScreen(outcome.out, "   1 s");
    EXPECT_TRUE(has(held, "  label holdLabel: HOLD")) << ::testing::PrintToString(held);
    // The screen printed after the hold has ended no longer shows the hold label, because the hold
    // is momentary.
    const auto lifted = lastScreen(outcome.out, "after \"hold holdButton 1.5\"");
    ASSERT_FALSE(lifted.empty()) << ::testing::PrintToString(outcome.out);
    for (const auto& line : lifted) EXPECT_EQ(line.find("holdLabel"), std::string::npos) << line;
    EXPECT_FALSE(vantelo::Core::shared().onHold) << "momentary: lifting releases";
}

TEST_F(MeterHostTest, TheConsoleRefusesNamesAFingerCouldNotUseAndTapsTheOthers) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // Four refusals, one for each reason (disabled, hidden, no such name or text, a bad number of
    // seconds), then one command that acts.
    const auto outcome = run({"automated-screenshots", "--seconds", "2"}, 60,
                             {"tap paginationControl", "tap measurementInfoTitleLabel", "tap PPFD meter", "hold holdButton x",
                              "tap measurementInfoButton"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    for (const char* error : {"vantelo: \"paginationControl\" is disabled\n",
                              "vantelo: \"measurementInfoTitleLabel\" is hidden on MainViewController\n",
                              "vantelo: nothing on MainViewController is called or shows \"PPFD meter\"\n",
                              "vantelo: SECONDS must be a number of seconds from 0 to 86400, not \"x\"\n"}) {
        EXPECT_NE(outcome.err.find(error), std::string::npos) << outcome.err;
    }
    const auto informed = lastScreen(outcome.out, "after \"tap measurementInfoButton\"");
    EXPECT_TRUE(std::any_of(informed.begin(), informed.end(), [](const std::string& line) {
        return line.rfind("  label measurementInfoTitleLabel: ", 0) == 0;
    })) << ::testing::PrintToString(informed);
    // Refused commands print no screen, so exactly one "after" heading appears, the one for the
    // information button.
    EXPECT_EQ(std::count_if(outcome.out.begin(), outcome.out.end(),
                            [](const std::string& line) { return line.find(" s  after ") != std::string::npos; }),
              1)
        << "only the command that acted prints the screen";
}

TEST_F(MeterHostTest, TheConsoleSwitchesTheUnitInTheSettingsAndOpensTheCalibration) {
    registerSettingsAndCalibration();
    // Picking segment 0 selects fc; closing and two swipes left reach the illuminance page in
    // foot-candles. The second pass opens the calibration; a first close leaves the information
    // screen, and a second close is needed after it.
    const auto outcome = run({"automated-screenshots", "--seconds", "8"}, 60,
                             {"tap settingsButton", "pick illuminanceSwitch 0", "tap closeButton", "wait 1", "swipe left",
                              "swipe left", "show", "tap settingsButton", "tap Calibrate", "wait 1", "show",
                              // Closed again: the information screen holds the calibration until it goes.
                              "tap closeButton", "wait 1", "tap closeButton", "wait 1"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    EXPECT_EQ(outcome.err.find("vantelo: \""), std::string::npos) << outcome.err;
    const auto settings = lastScreen(outcome.out, "after \"tap settingsButton\"");
    EXPECT_TRUE(has(settings, "[SettingsViewController, sheet]")) << ::testing::PrintToString(settings);
    const auto picked = lastScreen(outcome.out, "after \"pick illuminanceSwitch 0\"");
    EXPECT_TRUE(has(picked, "  segments illuminanceSwitch: [fc] | Lux")) << ::testing::PrintToString(picked);
    // With two swipes, the screen checked is the one printed after the second of them.
    const auto page = lastScreen(outcome.out, "after \"swipe left\"");
    EXPECT_TRUE(has(page, "  label measurementUnitLabel: Illuminance")) << ::testing::PrintToString(page);
    EXPECT_TRUE(has(page, "  label measurementUnitDescriptionLabel: Foot-candles")) << ::testing::PrintToString(page);
    // Of the two `show`s, the last is taken, so this is the calibration's information sheet, not
    // the illuminance page.
    const auto calibration = lastScreen(outcome.out, "after \"show\"");
    EXPECT_TRUE(has(calibration, "[CalibrationInfoViewController, sheet]")) << ::testing::PrintToString(calibration);
    EXPECT_TRUE(has(lastScreen(outcome.out), "[MainViewController]")) << ::testing::PrintToString(lastScreen(outcome.out));
    // The settings hold the measurement while open; reaching the main screen again must release
    // it.
    EXPECT_FALSE(vantelo::Core::shared().onHold) << "the settings paused measuring and resumed it through the main screen";
}

TEST_F(MeterHostTest, TheSettingsIntroductionRowRunsTheWalkthroughAgainOnTheMainScreen) {
    registerSettingsAndCalibration();
    // Two upward swipes scroll the settings list until the row whose text is tapped is within
    // reach.
    const auto outcome = run({"automated-screenshots", "--seconds", "6"}, 60,
                             {"tap settingsButton", "swipe up", "swipe up", "tap Watch the introduction again", "wait 2",
                              "show"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    EXPECT_EQ(outcome.err.find("vantelo: \""), std::string::npos) << outcome.err;
    const auto shown = lastScreen(outcome.out, "after \"show\"");
    EXPECT_TRUE(has(shown, "[MainViewController]")) << ::testing::PrintToString(shown);
    EXPECT_FALSE(has(shown, "[SettingsViewController, sheet]")) << ::testing::PrintToString(shown);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.rfind("  button onboardingActionButton: ", 0) == 0; }))
        << "the walkthrough's first step is up again\n" << ::testing::PrintToString(shown);
}

TEST_F(MeterHostTest, TheConsoleOpensTheDeveloperScreenAndShowsTheSimulatedMetersReading) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // The developer screen needs its own storyboard on top of the interface files.
    vantelo::registerDeveloperModeStoryboard();
    // A user past the terms and the walkthrough, with the developer setting as seven taps on the
    // calibration reference screen leave it.
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool("hasAcceptedTerms", true);
    defaults.setBool("hasViewedWalkthrough", true);
    defaults.setBool("QDbTVTB2wQ", true);
    // --lux-meter-sim sets the simulated reference meter to 432.1 lux, which the developer screen
    // shows after hiokiButton is tapped.
    const auto outcome = run({"--lux-meter-sim", "432.1", "--seconds", "4"}, 60,
                             {"tap developerButton", "wait 1", "tap hiokiButton", "wait 1", "show"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    const auto shown = lastScreen(outcome.out, "after \"show\"");
    ASSERT_FALSE(shown.empty()) << ::testing::PrintToString(outcome.out);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.find("RefLux: 432.1 ") != std::string::npos; }))
        << ::testing::PrintToString(shown);
    // The block of raw values has lines of its own, some beginning with digits as the headings
    // do, so the buttons below it are looked for in everything printed after the command.
    const auto after = std::find_if(outcome.out.rbegin(), outcome.out.rend(),
                                    [](const std::string& line) { return line.find("after \"show\"") != std::string::npos; });
    EXPECT_TRUE(std::any_of(outcome.out.rbegin(), after,
                            [](const std::string& line) { return line == "  button hiokiButton: HIOKI ✅"; }))
        << ::testing::PrintToString(outcome.out);
}

TEST_F(MeterHostTest, TheConsoleRunsACalibrationFromTheSettingsToItsResult) {
    registerSettingsAndCalibration();
    // The still frames read some tens of thousands of lux uncalibrated: 40000 is within the limits.
    const auto outcome = run({"automated-screenshots", "--seconds", "22"}, 60,
                             {"tap settingsButton", "tap Calibrate", "wait 1", "tap gotItButton", "wait 1",
                              "tap meterCalibrationWorkflowView", "wait 1", "tap nextButton", "wait 1", "tap nextButton",
                              "wait 1", "tap inputTextField", "type 40000", "tap nextButton", "wait 1", "tap Calibrate",
                              "wait 11", "show", "tap Done", "wait 1", "tap closeButton", "wait 1"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    EXPECT_EQ(outcome.err.find("vantelo: \""), std::string::npos) << outcome.err;
    const auto result = lastScreen(outcome.out, "after \"show\"");
    // The result screen reports success and the entered reference, 40000 Lux.
    EXPECT_TRUE(has(result, "  label title: Calibrated")) << ::testing::PrintToString(result);
    EXPECT_TRUE(has(result, "  label lastCalibrationValueLabel: 40000 Lux")) << ::testing::PrintToString(result);
    const auto done = lastScreen(outcome.out, "after \"tap Done\"");
    EXPECT_TRUE(has(done, "[SettingsViewController, sheet]")) << ::testing::PrintToString(done);
    EXPECT_FALSE(has(done, "[CalibrationReferenceViewController, sheet]")) << ::testing::PrintToString(done);
    EXPECT_TRUE(has(lastScreen(outcome.out), "[MainViewController]")) << ::testing::PrintToString(lastScreen(outcome.out));
    // A factor of exactly 1 would mean nothing was applied. The bounds keep it near the ratio of a
    // reference close to the uncalibrated reading.
    const double factor = vantelo::Core::shared().userCalibrationFactor();
    EXPECT_TRUE(factor != 1 && factor > 0.3 && factor < 3.0) << factor;
    EXPECT_TRUE(vantelo::Core::shared().isUserCalibrationEnabled());
}

TEST_F(MeterHostTest, AnEchoedCommandShowsBytesThatAreNotUtf8AsEscapes) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // Latin-1 typed into a UTF-8 terminal, and the C1 control that some terminals take for ESC [.
    const auto outcome = run({"automated-screenshots"}, 60, {"tap Caf\xe9", "tap \xc2\x9b" "2J", "tap Gr\xc3\xbc\xc3\x9f" "e", "quit"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    // Bytes that are not UTF-8 are echoed as \xNN escapes, as is the C1 control even though its
    // bytes are valid UTF-8, while "Grüße" passes through unchanged.
    for (const char* shown : {"\"Caf\\xe9\"", "\"\\xc2\\x9b2J\"", "\"Grüße\""}) {
        EXPECT_NE(outcome.err.find(shown), std::string::npos) << shown << "\n" << outcome.err;
    }
    // The raw Latin-1 byte must never reach the terminal.
    EXPECT_EQ(outcome.err.find('\xe9'), std::string::npos) << outcome.err;
}

TEST_F(MeterHostTest, QuitOnTheConsoleEndsTheProgramThroughTheBackground) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // The tap after "quit" never runs, because the program has ended by then.
    const auto outcome = run({"automated-screenshots"}, 60, {"wait 1.5", "quit", "tap holdButton"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    // The first command waits for the first screen to be still: its appearing takes 0.3 s.
    EXPECT_NEAR(outcome.seconds, 0.3 + 1.5, 0.05);
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::background);
}

// Ending the run sends the application to the background, which stores its settings; the
// termination status matches the exit code.
TEST_F(MeterHostTest, EndingMovesTheApplicationToTheBackgroundSoItsSettingsAreStored) {
    const auto outcome = run({"--seconds", "2", "--device", "iPhone 14"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success);
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::background);
    EXPECT_EQ(ui::Application::shared().terminationStatus(), MeterHost::success);
    // The stored settings include the version seen and exactly one open count.
    const auto stored = env.storedSettings();
    EXPECT_TRUE(stored.count("previousAppVersion"));
    EXPECT_EQ(stored.count("appOpenCount"), 1u);
}

TEST_F(MeterHostTest, WithAMainScreenTheProgramShowsItsTextAndLeavesTheCameraToIt) {
    // A hand-made initial scene with one label shows that the host prints the window's text and
    // leaves the camera to whatever the main screen does.
    ui::Storyboard::registerScene(
        "Main", "Meter", [] { return std::make_shared<ui::ViewController>(); },
        [](ui::ViewController&) {
            auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 390, 844});
            auto label = std::make_shared<ui::Label>(ui::Rect{20, 100, 300, 40});
            label->setText("PPFD 806");
            view->addSubview(label);
            return view;
        });
    ui::Storyboard::setInitialScene("Main", "Meter");
    const auto outcome = run({"--seconds", "2"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_TRUE(outcome.out[0].ends_with(" s  at launch")) << outcome.out[0];
    const auto shown = std::count_if(outcome.out.begin(), outcome.out.end(),
                                     [](const std::string& line) { return line.find("PPFD 806") != std::string::npos; });
    // The label never changes, so it is printed once at launch and never again.
    EXPECT_EQ(shown, 1) << "the window's text, printed again only when it changes";
    // The host does not ask for the camera here; that is left to the main screen.
    EXPECT_FALSE(vantelo::CameraService::shared().hasCameraAccess.load().has_value()) << "the main screen's business";
}

// The emulated model has that model's screen: its points and scales reach the camera-position
// record, the choice between a sheet and a full-screen settings screen, and the top buttons'
// margins: below the status bar, and by 44 points more on the models with rounded display corners.
TEST_F(MeterHostTest, TheEmulatedModelHasThatModelsScreen) {
    // One emulated model and what its screen must give.
    struct Case {
        const char* model;
        ui::Rect bounds;  // points
        const char* nativeBounds;
        double nativeScale;
        const char* settings;  // how the settings screen is shown
        double topMargin;  // points, the guides button's
    };
    // The native scale is native width over points: 1080 / 414 ≈ 2.609 for the 8 Plus, 1080 / 375
    // = 2.88 for the 13 mini. Only the 320-point SE shows the settings full screen.
    const Case cases[] = {
        {"iPhone SE", {0, 0, 320, 568}, "(0.0, 0.0, 640.0, 1136.0)", 2, "[SettingsViewController, full screen]", 28},
        {"iPhone 8", {0, 0, 375, 667}, "(0.0, 0.0, 750.0, 1334.0)", 2, "[SettingsViewController, sheet]", 28},
        {"iPhone 8 Plus", {0, 0, 414, 736}, "(0.0, 0.0, 1080.0, 1920.0)", 1080.0 / 414, "[SettingsViewController, sheet]", 28},
        {"iPhone 13 mini", {0, 0, 375, 812}, "(0.0, 0.0, 1080.0, 2340.0)", 2.88, "[SettingsViewController, sheet]", 60},
        {"iPhone 14", {0, 0, 390, 844}, "(0.0, 0.0, 1170.0, 2532.0)", 3, "[SettingsViewController, sheet]", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        env.relaunch();
        registerSettingsAndCalibration();
        // "quit" ends each run once the settings have been shown, so no --seconds is needed.
        const auto outcome = run({"automated-screenshots", "--device", c.model}, 60, {"tap settingsButton", "wait 1", "show", "quit"});
        EXPECT_EQ(outcome.exitCode, MeterHost::success);
        EXPECT_EQ(outcome.err, "");
        const auto shown = lastScreen(outcome.out, "after \"show\"");
        EXPECT_TRUE(has(shown, c.settings)) << ::testing::PrintToString(shown);

        EXPECT_EQ(ui::Screen::main().bounds(), c.bounds);
        // The record gives the native bounds as text with one decimal place and the scale as a
        // number.
        const auto record = vantelo::FirebaseService::cameraPositionRecord(100, 200);
        EXPECT_EQ(record["nativeBounds"], c.nativeBounds);
        EXPECT_EQ(record["nativeScale"], c.nativeScale);

        const auto window = ui::Application::shared().keyWindow();
        ASSERT_TRUE(window);
        // Null when the root is not the main screen; the ASSERT then ends this case before it is
        // used.
        const auto main = std::dynamic_pointer_cast<vantelo::MainViewController>(window->rootViewController());
        ASSERT_TRUE(main);
        // 8 points below a status bar of 20; on a display with rounded corners 16 points grown by
        // 44, which clears the sensor housing.
        EXPECT_EQ(main->infoButtonTopMargin->constant(), c.topMargin);
        // However the constraint resolves, the info button must not start above the safe area.
        EXPECT_GE(main->infoButton->frameInWindow().minY(), ui::Screen::main().safeAreaInsets().top);
    }
}

TEST_F(MeterHostTest, BadInputFilesAndModelsEndWithTheReason) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;
    };
    // Never written, so it stays missing.
    const auto missing = (env.directory() / "missing.json").string();
    // The 12 characters `{"frames": [` with nothing after them; the parser fails at column 13,
    // just past the end.
    const auto notJson = writeFile("broken.json", "{\"frames\": [").string();
    const auto empty = writeFile("empty.json", "").string();
    const auto text = writeFile("text.json", "<frames/>\n").string();
    const auto noImage = writeFile("noimage.json",
                                   R"({"frames": [{"image": "nowhere.png", "aperture": 2.2, "exposureTime": 0.01,
                                        "iso": 100, "targetOffset": 0, "whiteBalanceGains": [1.5, 1, 2]}]})")
                             .string();
    writeFile("garbage.png", "not an image");
    const auto badImage = writeFile("badimage.json",
                                    R"({"frames": [{"image": "garbage.png", "aperture": 2.2, "exposureTime": 0.01,
                                         "iso": 100, "targetOffset": 0, "whiteBalanceGains": [1.5, 1, 2]}]})")
                              .string();
    // An image path that climbs out of the JSON file's folder is refused, and the message names
    // the frames file.
    const auto outside = writeFile("outside.json",
                                   R"({"frames": [{"image": "../etc/passwd", "aperture": 2.2, "exposureTime": 0.01,
                                        "iso": 100, "targetOffset": 0, "whiteBalanceGains": [1.5, 1, 2]}]})")
                             .string();
    // A reason is either a fragment that must appear, such as a file name, or the whole expected
    // line. The same broken file is checked both ways.
    const Case cases[] = {
        {"missing file", {"--frames", missing}, "missing.json"},
        {"not JSON", {"--frames", notJson}, "broken.json"},
        {"empty", {"--frames", empty}, "vantelo: " + empty + ": empty, no JSON in it\n"},
        {"not JSON at all", {"--frames", text}, "vantelo: " + text + ": not valid JSON (at line 1, column 1)\n"},
        {"cut short", {"--frames", notJson}, "vantelo: " + notJson + ": not valid JSON (at line 1, column 13)\n"},
        {"missing image", {"--frames", noImage}, "nowhere.png"},
        {"unreadable image", {"--frames", badImage}, "garbage.png"},
        {"image outside the folder", {"--frames", outside}, "outside.json"},
        {"a folder", {"--frames", env.directory().string()},
         "vantelo: " + env.directory().string() + ": a folder, not a frames file (give the JSON file in it)\n"},
        {"unknown model", {"--device", "iPhone 99"}, "unknown device model \"iPhone 99\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, MeterHost::badInput);
        // Every failure begins with the program's name, as the other bad-input lines do.
        EXPECT_EQ(outcome.err.rfind("vantelo: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST_F(MeterHostTest, CameraThatNeverReportsRunningEndsTheProgram) {
    // The session never reports running, so start-up waits the full `cameraStartTimeout`, which
    // the message gives as 5 s, and then fails.
    vantelo::CameraService::shared().session->setReportsRunningChanges(false);
    const auto outcome = run({"--device", "iPhone 14"});
    EXPECT_EQ(outcome.exitCode, MeterHost::cameraFailure);
    EXPECT_EQ(outcome.err, "vantelo: the camera did not start within 5 s\n");
    EXPECT_NEAR(outcome.seconds, MeterHost::cameraStartTimeout, 0.05);
}

TEST_F(MeterHostTest, RefusedCameraEndsTheProgram) {
    // Access refused before the run gives `cameraFailure` both as the exit code and as the
    // application's termination status.
    av::CaptureDevice::setAuthorizationStatus(av::MediaType::video, av::AuthorizationStatus::denied);
    auto outcome = run({"--device", "iPhone 14"});
    EXPECT_EQ(outcome.exitCode, MeterHost::cameraFailure);
    EXPECT_EQ(outcome.err, "vantelo: camera access was denied\n");
    EXPECT_EQ(ui::Application::shared().terminationStatus(), MeterHost::cameraFailure);

}

TEST_F(MeterHostTest, ImpossibleExposuresEndTheProgramWithALineNamingTheFileAndTheFrame) {
    // No camera reports them: the file was written wrong, and its readings would mean nothing.
    struct Case {
        const char* name;
        std::string exposureTime, iso, gains, aperture;
        std::string problem;
    };
    // JSON has no NaN, so null stands in for it. Each problem is reported as "FILE: frames[0]:
    // PROBLEM", and the value appears as it was read (0 as 0.0).
    const Case cases[] = {
        {"zero exposure time", "0", "100", "[1.5, 1, 2]", "2.2", "\"exposureTime\" must be a number of seconds from 1e-9, not 0.0"},
        {"negative exposure time", "-1", "100", "[1.5, 1, 2]", "2.2", "\"exposureTime\" must be a number of seconds from 1e-9, not -1.0"},
        {"NaN exposure time", "null", "100", "[1.5, 1, 2]", "2.2", "\"exposureTime\" must be a number of seconds from 1e-9, not null"},
        {"zero ISO", "0.01", "0", "[1.5, 1, 2]", "2.2", "\"iso\" must be a number above 0, not 0.0"},
        {"zero aperture", "0.01", "100", "[1.5, 1, 2]", "0", "\"aperture\" must be a number above 0, not 0.0"},
        {"aperture beyond any", "0.01", "100", "[1.5, 1, 2]", "1e39", "\"aperture\" must be a number above 0, not a number too large"},
        {"NaN gains", "0.01", "100", "[null, null, null]", "2.2", "\"whiteBalanceGains\" must be three numbers above 0, not null"},
        {"negative gain", "0.01", "100", "[1.5, -1, 2]", "2.2", "\"whiteBalanceGains\" must be three numbers above 0, not -1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment for each case, since each writes its own frame and JSON into the
        // folder.
        env.relaunch();
        const auto file = sequence(c.exposureTime, c.iso, c.gains, c.aperture);
        const auto outcome = run({"--frames", file.string(), "--seconds", "3", "--device", "iPhone 14"});
        EXPECT_EQ(outcome.exitCode, MeterHost::badInput);
        EXPECT_EQ(outcome.err, "vantelo: " + file.string() + ": frames[0]: " + c.problem + "\n");
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST(MeterHostReadingsTest, ReadingsLineShowsWhatTheEngineHas) {
    vantelo::test::TestEnvironment env;
    vantelo::Core core(std::make_shared<vantelo::CoreUserDefaults>(), "test");
    EXPECT_EQ(MeterHost::readingsLine(core, 1),
              "   1 s  - lux (- fc)  PPFD - µmol/m²/s  DLI - mol/m²/day (18 h)  - K  light source cfl  diffuser paper, "
              "detecting");
    core.lux = 1234.4;
    core.fc = 114.677;
    core.ppfd = 20.86;
    core.dli = 1.3519;
    core.cct = 2750.4;
    core.isDiffused = false;
    core.setDiffuser(vantelo::Diffuser::ACCESSORY);
    // The seconds are right-aligned in four columns ("  12 s"). With `isDiffused` false and the
    // accessory chosen, the line reads as lifted.
    EXPECT_EQ(MeterHost::readingsLine(core, 12),
              "  12 s  1234 lux (114.7 fc)  PPFD 20.9 µmol/m²/s  DLI 1.35 mol/m²/day (18 h)  2750 K  light source cfl  "
              "diffuser accessory, lifted (sharp image)");
}


// A fresh data folder: the terms come first, and a person at the console accepts them, walks
// through the walkthrough and reaches the readings.
TEST_F(MeterHostTest, AFreshFolderShowsTheTermsAndTheConsoleWalksThroughToTheReadings) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // The terms, then the walkthrough's steps, then a swipe and the light-source menu with its
    // carousel, ending on the readings page the swipe left.
    const auto outcome = run({"--device", "iPhone 14"}, 60,
                             {"wait 1", "show", "tap acceptAndContinueButton", "wait 1", "tap onboardingActionButton", "wait 2",
                              "swipe left", "wait 1", "tap lightSourceMenuButton", "wait 1",
                              "swipe left lightSourceCollectionView", "wait 2", "tap lightSourceMenuButton", "wait 1",
                              "tap onboardingActionButton", "wait 1", "show", "quit"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    // Everything printed before the terms were accepted shows the terms screen alone.
    const auto accepted = std::find_if(outcome.out.begin(), outcome.out.end(), [](const std::string& line) {
        return line.find("after \"tap acceptAndContinueButton\"") != std::string::npos;
    });
    const std::vector<std::string> terms(outcome.out.begin(), accepted);
    EXPECT_TRUE(has(terms, "[WelcomeViewController, full screen]")) << ::testing::PrintToString(outcome.out);
    EXPECT_FALSE(has(terms, "[MainViewController]")) << ::testing::PrintToString(terms);
    EXPECT_TRUE(has(terms, "  button acceptAndContinueButton: Accept and continue")) << ::testing::PrintToString(terms);
    // Accepting the terms brings the walkthrough's first step with its "Got it" button.
    EXPECT_TRUE(has(lastScreen(outcome.out, "after \"tap acceptAndContinueButton\""), "  button onboardingActionButton: Got it"));
    EXPECT_TRUE(has(lastScreen(outcome.out, "after \"swipe left\""),
                    "  label onboardingTopLabel: Tap here to choose your light source."));
    const auto finished = lastScreen(outcome.out, "after \"show\"");
    ASSERT_FALSE(finished.empty()) << ::testing::PrintToString(outcome.out);
    EXPECT_EQ(finished.front(), "[MainViewController]");
    EXPECT_TRUE(has(finished, "  label measurementUnitLabel: DLI")) << ::testing::PrintToString(finished);
    EXPECT_TRUE(std::any_of(finished.begin(), finished.end(),
                            [](const std::string& line) { return line.rfind("  label measurementValueLabel: ", 0) == 0; }))
        << ::testing::PrintToString(finished);
    // Once the walkthrough is done, no view whose name contains "onboarding" is left on the
    // screen.
    for (const auto& line : finished) EXPECT_EQ(line.find("onboarding"), std::string::npos) << line;
    // The walkthrough's panel fades out: the screen printed after the last tap is taken once it has.
    const auto started = lastScreen(outcome.out, "after \"tap onboardingActionButton\"");
    ASSERT_FALSE(started.empty()) << ::testing::PrintToString(outcome.out);
    for (const auto& line : started) EXPECT_EQ(line.find("onboarding"), std::string::npos) << line;
    EXPECT_EQ(outcome.err.find("vantelo: \""), std::string::npos) << outcome.err;
}

// The information over the darkened screen closes with a tap on that screen: it is named, and
// whatever it covers says so by that name.
TEST_F(MeterHostTest, TheDarkenedScreenUnderTheInformationIsNamedAndATapOnItClosesIt) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // With the information open, settingsButton is refused as covered, naming the darkened view;
    // tapping that view closes the information.
    const auto outcome = run({"automated-screenshots", "--seconds", "3", "--device", "iPhone 14"}, 60,
                             {"tap measurementInfoButton", "tap settingsButton", "tap screenDarkenViewMeasurementInfo"});
    EXPECT_EQ(outcome.exitCode, MeterHost::success) << outcome.err;
    // Exactly one line: only the covered tap is refused.
    EXPECT_EQ(outcome.err, "vantelo: \"settingsButton\" is covered by screenDarkenViewMeasurementInfo\n");
    const auto informed = lastScreen(outcome.out, "after \"tap measurementInfoButton\"");
    // "(tap)" marks a plain view that answers a tap, so the console can tap it by name.
    EXPECT_TRUE(has(informed, "  view screenDarkenViewMeasurementInfo: (tap)")) << ::testing::PrintToString(informed);
    EXPECT_TRUE(has(informed, "  label measurementInfoTitleLabel: Light for photosynthesis")) << ::testing::PrintToString(informed);
    const auto closed = lastScreen(outcome.out, "after \"tap screenDarkenViewMeasurementInfo\"");
    ASSERT_FALSE(closed.empty()) << ::testing::PrintToString(outcome.out);
    for (const char* gone : {"screenDarkenViewMeasurementInfo", "measurementInfoTitleLabel"}) {
        for (const auto& line : closed) EXPECT_EQ(line.find(gone), std::string::npos) << line;
    }
}

// The carousel reads as its cards, one line each, the one in the ring marked; a card is tapped by
// what its line says, and the ring turns to it.
TEST_F(MeterHostTest, TheCarouselPrintsItsCardsWithTheOneInTheRingMarked) {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    // Collects the card lines marked as in the ring; exactly one is expected at a time.
    const auto ring = [](const std::vector<std::string>& screen) {
        std::vector<std::string> cards;
        for (const auto& line : screen) {
            if (line.ends_with(" (in the ring)")) cards.push_back(line);
        }
        return cards;
    };
    const auto outcome = run({"automated-screenshots", "--seconds", "2", "--device", "iPhone 14"}, 60,
                             {"tap lightSourceMenuButton", "tap LED Red/blue"});
    EXPECT_EQ(outcome.err, "");
    const auto cards = lastScreen(outcome.out, "after \"tap lightSourceMenuButton\"");
    // Before any choice, the ring holds LED Full spectrum, the light source screenshot mode starts
    // with (led_fs).
    EXPECT_EQ(ring(cards), std::vector<std::string>{"  card: LED Full spectrum (in the ring)"}) << ::testing::PrintToString(cards);
    EXPECT_TRUE(has(cards, "  card: LED Red/blue")) << ::testing::PrintToString(cards);
    // A card is tapped by the text of its line, and the ring turns to the card tapped.
    const auto turned = lastScreen(outcome.out, "after \"tap LED Red/blue\"");
    EXPECT_EQ(ring(turned), std::vector<std::string>{"  card: LED Red/blue (in the ring)"}) << ::testing::PrintToString(turned);
}

}  // namespace
}  // namespace app
