// One person's way through the whole program: the built program in a fresh data folder, driven
// through a pipe with the touch console, against a lamp and servers on loopback (the maker's site
// with the guides, the realtime database, the remote-control server).
// Each step checks what the person would read on the screen printed after it. The program state
// carries on from step to step and from one start to the next, as it would on a phone.
//
// Every wait is on the program's output (a screen printed after a command) with a bounded
// patience; where something takes the program's own time (a countdown, a page load), the console's
// `wait` moves on in its clock, never the test's. Nothing the test reads may have changed by the
// time its next command arrives, however slowly a busy machine carries it there: the first start
// measures a lamp that holds steady, as a calibration is made, and not the demonstration, whose
// light changes and whose diffuser is lifted on a schedule of its own (the calibration's button is
// disabled meanwhile).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/foundation/Paths.h"
#include "platform/network/NetlinkPathMonitorBackend.h"
#include "tests/app/ChildProgram.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/LoopbackSite.h"
#include "vantelo/guides/Guide.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test::Program;

// A screen as printed: one line per view.
struct Screen {
    std::vector<std::string> lines;
    double time = 0;  // seconds since the program's launch, as its heading says

    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // The first line that begins with `prefix`, if any.
    std::optional<std::string> line(const std::string& prefix) const {
        for (const auto& candidate : lines) {
            if (candidate.rfind(prefix, 0) == 0) return candidate;
        }
        return std::nullopt;
    }
    bool shows(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& candidate) { return candidate.find(text) != std::string::npos; });
    }
    std::string text() const {
        std::string all;
        for (const auto& candidate : lines) all += candidate + "\n";
        return all;
    }
};

// "   3 s" once a second, "  12.4 s  after \"tap holdButton\"" after a command. Lines of a screen
// may begin with digits too (the developer screen's raw values), so the whole form is matched.
bool isHeading(const std::string& line) {
    static const std::regex heading(R"(^ *[0-9]+(\.[0-9])? s(  after ".*")?$)");
    return std::regex_match(line, heading);
}

// The maker's site: every guide in English and German, each page with a heading of its own.
class GuidePages {
public:
    GuidePages() {
        for (vantelo::Guide guide : vantelo::allGuides) {
            const auto& segments = vantelo::resource(guide);
            for (const char* segment : {segments.english, segments.german}) {
                if (!segment) continue;
                const std::string path = std::string(guide == vantelo::Guide::GUIDE_OVERVIEW ? "" : "/guides") + "/" + segment + "/";
                const std::string heading = guide == vantelo::Guide::GUIDE_OVERVIEW ? kOverviewHeading : segment;
                site.setHtml(path, "<html><head><title>" + heading + "</title></head><body><h1>" + heading +
                                       "</h1><p>Light for plants and corals.</p></body></html>");
            }
        }
    }
    static constexpr const char* kOverviewHeading = "Every guide at a glance";
    vantelo::test::LoopbackSite site;
};

// The model is the test's parameter: the same way through on phones of every size.
class JourneyTest : public ::testing::TestWithParam<std::string> {
protected:
    JourneyTest() {
        home_ = env_.directory() / "home";
        fs::create_directories(home_);
        authorityFile_ = env_.directory() / "authority.pem";
        std::ofstream(authorityFile_) << authority_.certificatePem();
    }
    ~JourneyTest() override {
        if (program_) {
            program_->signal(SIGTERM);
            program_->wait();
        }
    }

    // A steady lamp through the paper diffuser, one frame of the demonstration's (1013 lux on the
    // iPhone 14, 41 fc once the accessory is chosen): well within what a reference of 60 fc
    // may calibrate, on every model.
    fs::path steadyLamp() {
        const fs::path folder = env_.directory() / "lamp";
        fs::create_directories(folder / "frames");
        fs::copy_file(foundation::resourcesDirectory() / "demo" / "frames" / "diffused+03.png", folder / "frames" / "lamp.png",
                      fs::copy_options::overwrite_existing);
        std::ofstream(folder / "lamp.json")
            << R"({"frameRate": 30, "exif": {"FocalLength": 2.71, "FocalLenIn35mmFilm": 30}, "frames": [)"
            << R"({"image": "frames/lamp.png", "aperture": 2.2, "exposureTime": 0.032826, "iso": 52, "targetOffset": 0.29,)"
            << R"( "whiteBalanceGains": [1.1696, 1.0, 2.8153]}]})";
        return folder / "lamp.json";
    }

    // Starts the program over the data folder, with every address on loopback, the remote-control
    // server trusted through the test's authority, and English as the desktop's language.
    void start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--device", GetParam()});
        const std::string site = guides_->site.root();
        program_ = std::make_unique<Program>(home_, arguments, std::vector<int>{}, Program::Input{"", true},
                                             std::vector<std::string>{
                                                 "VANTELO_SITE_MAKER_ROOT=" + site,
                                                 "VANTELO_SITE_BRAND_ROOT=" + site,
                                                 "VANTELO_DATABASE_DEVICE_DATA_ROOT=" + database_.root(),
                                                 "VANTELO_DATABASE_SERIES_ROOT=" + database_.root(),
                                                 "VANTELO_REMOTE_CONTROL_SERVER_URL=" + remote_.url("localhost"),
                                                 "SSL_CERT_FILE=" + authorityFile_.string(),
                                                 "LANGUAGE=en_US.UTF-8",
                                             });
        printed_.clear();
        showsSent_ = 0;
        showsSeen_ = 0;
        errorsSeen_ = 0;
    }

    // Types `commands`, then `show`: the screen printed for it. `printed` gets every line printed
    // from the first command on. Any complaint of the console fails the step.
    Screen perform(const std::vector<std::string>& commands, std::vector<std::string>* printed = nullptr) {
        const auto from = printed_.size();
        for (const auto& command : commands) program_->send(command);
        // The second `show` ends the first one's screen: its lines are all there once its heading is.
        program_->send("show");
        program_->send("show");
        showsSent_ += 2;
        while (showsSeen_ < showsSent_) {
            auto line = program_->readLine();
            if (!line) {
                ADD_FAILURE() << "no screen after " << ::testing::PrintToString(commands) << "\n" << program_->errorText();
                return {};
            }
            if (isHeading(*line) && line->ends_with("after \"show\"")) ++showsSeen_;
            printed_.push_back(std::move(*line));
        }
        program_->collectErrors();
        const auto errors = program_->errorText().substr(errorsSeen_);
        errorsSeen_ = program_->errorText().size();
        EXPECT_EQ(errors, "") << ::testing::PrintToString(commands);
        if (printed) printed->assign(printed_.begin() + static_cast<std::ptrdiff_t>(from), printed_.end());
        // The screen under the last heading but one.
        std::size_t headings = 0;
        auto it = printed_.end();
        while (it != printed_.begin()) {
            --it;
            if (isHeading(*it) && it->ends_with("after \"show\"") && ++headings == 2) break;
        }
        Screen screen;
        if (it != printed_.end()) screen.time = std::stod(*it);
        for (++it; it != printed_.end() && !isHeading(*it); ++it) screen.lines.push_back(*it);
        return screen;
    }

    // Lets the program's clock run, half a second at a time, until the screen satisfies `ready`
    // (at most `seconds` of it).
    Screen until(const std::function<bool(const Screen&)>& ready, double seconds, const std::string& what) {
        Screen screen = perform({});
        for (double waited = 0; !ready(screen) && waited < seconds; waited += 0.5) screen = perform({"wait 0.5"});
        EXPECT_TRUE(ready(screen)) << what << "\n" << screen.text();
        return screen;
    }

    // Ends the program with SIGTERM: its exit status.
    int terminate() {
        program_->signal(SIGTERM);
        const int status = program_->wait();
        program_.reset();
        return status;
    }

    vantelo::test::TestEnvironment env_;
    vantelo::test::TestCertificateAuthority authority_;
    vantelo::test::LoopbackDatabase database_;
    vantelo::test::LoopbackWebSocketServer remote_{authority_.issueServerCertificate({"localhost"}, {"127.0.0.1"})};
    std::unique_ptr<GuidePages> guides_ = std::make_unique<GuidePages>();
    fs::path home_;
    fs::path authorityFile_;
    std::unique_ptr<Program> program_;
    std::vector<std::string> printed_;
    std::size_t showsSent_ = 0;
    std::size_t showsSeen_ = 0;
    std::size_t errorsSeen_ = 0;
};

TEST_P(JourneyTest, APersonGoesThroughEveryScreenAndTheNextStartKeepsWhatTheyChose) {
    // Whether the program will see this machine online (a default route on a link that is up),
    // as it decides before it loads a guide from the site.
    const bool online = network::NetlinkPathMonitorBackend::currentPath().status == network::Path::Status::satisfied;

    // A screen presented as a sheet, or full screen where the phone is shorter than 600 points.
    const bool shortScreen = GetParam() == "iPhone SE";
    const auto presented = [shortScreen](const std::string& name) {
        return "[" + name + (shortScreen ? ", full screen]" : ", sheet]");
    };

    start({"--frames", steadyLamp().string()});
    // The terms come first, over the main screen.
    auto screen = perform({});
    EXPECT_TRUE(screen.has("[WelcomeViewController, full screen]")) << screen.text();
    EXPECT_TRUE(screen.has("  button acceptAndContinueButton: Accept and continue")) << screen.text();

    // The walkthrough: the camera's side, a page turned, the light sources opened, swiped and the
    // one in the ring activated, and the readings.
    screen = perform({"tap acceptAndContinueButton", "wait 1"});
    EXPECT_FALSE(screen.has("[WelcomeViewController, full screen]")) << screen.text();
    EXPECT_TRUE(screen.has("  button onboardingActionButton: Got it")) << screen.text();
    screen = perform({"tap onboardingActionButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label onboardingTopLabel: Swipe to see another measurement.")) << screen.text();
    screen = perform({"swipe left", "wait 1"});
    EXPECT_TRUE(screen.has("  label onboardingTopLabel: Tap here to choose your light source.")) << screen.text();
    const auto firstLamp = screen.line("  button lightSourceMenuButton: ");
    screen = perform({"tap lightSourceMenuButton", "wait 1", "swipe left lightSourceCollectionView", "wait 1.5",
                      "tap lightSourceMenuButton", "wait 1"});
    EXPECT_TRUE(screen.has("  button onboardingActionButton: Start measuring")) << screen.text();
    EXPECT_NE(screen.line("  button lightSourceMenuButton: "), firstLamp) << "the light source in the ring\n" << screen.text();
    perform({"tap onboardingActionButton"});
    screen = until([](const Screen& shown) { return !shown.shows("onboarding"); }, 5, "the walkthrough ends");
    EXPECT_TRUE(screen.has("[MainViewController]")) << screen.text();

    // Readings on every page, from the first to the fourth.
    screen = perform({"swipe right"});
    const std::vector<std::pair<std::string, std::string>> pages{
        {"PPFD", "µmol/m²/s"}, {"DLI", "mol/m²/day"}, {"Illuminance", "Lux"}, {"CCT", "Kelvin"}};
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (page > 0) screen = perform({"swipe left"});
        SCOPED_TRACE(pages[page].first);
        EXPECT_TRUE(screen.has("  page paginationControl: " + std::to_string(page + 1) + " of 4")) << screen.text();
        EXPECT_TRUE(screen.has("  label measurementUnitLabel: " + pages[page].first)) << screen.text();
        EXPECT_TRUE(screen.has("  label measurementUnitDescriptionLabel: " + pages[page].second)) << screen.text();
        const auto value = screen.line("  label measurementValueLabel: ");
        ASSERT_TRUE(value.has_value()) << screen.text();
        EXPECT_TRUE(std::regex_match(*value, std::regex(R"(  label measurementValueLabel: [0-9][0-9.,]*)"))) << *value;
    }

    // A momentary hold: the reading is held while the finger rests, and let go with it.
    std::vector<std::string> printed;
    screen = perform({"hold holdButton 1.5"}, &printed);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "  label holdLabel: HOLD"), printed.end())
        << "held while the finger rested\n" << ::testing::PrintToString(printed);
    EXPECT_FALSE(screen.shows("holdLabel")) << screen.text();

    // Another light source activated in the carousel.
    const auto lamp = screen.line("  button lightSourceMenuButton: ");
    // The cards, one line each, the one in the ring marked.
    const auto inTheRing = [](const Screen& shown) {
        std::vector<std::string> cards;
        for (const auto& line : shown.lines) {
            if (line.starts_with("  card: ") && line.ends_with(" (in the ring)")) cards.push_back(line);
        }
        return cards;
    };
    screen = perform({"tap lightSourceMenuButton", "wait 1"});
    EXPECT_TRUE(screen.shows("  card: CMH ")) << "the carousel is open\n" << screen.text();
    const auto ringed = inTheRing(screen);
    EXPECT_EQ(ringed.size(), 1u) << screen.text();
    screen = perform({"swipe left lightSourceCollectionView", "wait 1.5"});
    EXPECT_EQ(inTheRing(screen).size(), 1u) << screen.text();
    EXPECT_NE(inTheRing(screen), ringed) << "another card in the ring\n" << screen.text();
    screen = perform({"tap lightSourceMenuButton", "wait 1"});
    EXPECT_FALSE(screen.shows("  card: ")) << "the carousel is closed\n" << screen.text();
    EXPECT_NE(screen.line("  button lightSourceMenuButton: "), lamp) << screen.text();

    // The settings: the illuminance unit switched to foot-candles, shown on the illuminance page.
    screen = perform({"tap settingsButton", "wait 1"});
    EXPECT_TRUE(screen.has(presented("SettingsViewController"))) << screen.text();
    EXPECT_TRUE(screen.has("  label settingsHeadingLabel: Settings")) << screen.text();
    screen = perform({"pick illuminanceSwitch 0"});
    EXPECT_TRUE(screen.has("  segments illuminanceSwitch: [fc] | Lux")) << screen.text();
    screen = perform({"tap closeButton", "wait 1", "swipe right"});
    EXPECT_TRUE(screen.has("  label measurementUnitLabel: Illuminance")) << screen.text();
    EXPECT_TRUE(screen.has("  label measurementUnitDescriptionLabel: Foot-candles")) << screen.text();

    // A latching hold, switched on in the advanced settings: a tap holds, the next lets go.
    screen = perform({"tap settingsButton", "wait 1", "swipe up"});
    EXPECT_TRUE(screen.has("  switch latchingHoldModeSwitch: off")) << screen.text();
    screen = perform({"tap latchingHoldModeSwitch"});
    EXPECT_TRUE(screen.has("  switch latchingHoldModeSwitch: on")) << screen.text();
    screen = perform({"tap closeButton", "wait 1", "tap holdButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label holdLabel: HOLD")) << "held after the finger left\n" << screen.text();
    screen = perform({"tap holdButton", "wait 1"});
    EXPECT_FALSE(screen.shows("holdLabel")) << screen.text();

    // A calibration against a reference meter: the information, the meter row, two pages on, the
    // meter's reading (in foot-candles, the unit chosen), and the countdown while the diffuser is
    // on the camera, once the screen shows a reading taken through it (the Calibrate button is
    // enabled from then on, under the steady lamp).
    auto calibrate = [&](const std::string& reference) {
        screen = perform({"tap inputTextField", "type " + reference, "tap nextButton", "wait 1"});
        EXPECT_TRUE(screen.has("  label centerLabel: Uncalibrated reading")) << screen.text();
        screen = until(
            [](const Screen& shown) {
                const auto reading = shown.line("  label currentMeasurementLabel: ");
                return reading && std::regex_match(*reading, std::regex(R"(  label currentMeasurementLabel: [1-9][0-9]*)")) &&
                       !shown.shows("diffuserWarningButton") && shown.has("  button nextButton: Calibrate");
            },
            10, "a reading through the diffuser");
        screen = perform({"tap Calibrate", "wait 10"});
        screen = until([](const Screen& shown) { return shown.has("  label title: Calibrated") || shown.has("  label title: Calibration not possible"); },
                       10, "the countdown ends");
        EXPECT_TRUE(screen.has("  label title: Calibrated")) << screen.text();
        screen = perform({"tap Done", "wait 1"});
        EXPECT_TRUE(screen.has(presented("SettingsViewController"))) << screen.text();
        EXPECT_FALSE(screen.shows("[Calibration")) << "the calibration screens are closed\n" << screen.text();
        EXPECT_TRUE(screen.has("  switch customCalibrationSwitch: on")) << screen.text();
        EXPECT_TRUE(screen.has("  label lastCalibrationValueLabel: " + reference + " fc")) << screen.text();
    };
    screen = perform({"tap settingsButton", "wait 1", "tap Calibrate", "wait 1"});
    EXPECT_TRUE(screen.has("  label whyCalibrateHeading: Why calibrate?")) << screen.text();
    screen = perform({"tap gotItButton", "wait 1", "tap meterCalibrationWorkflowView", "wait 1", "tap nextButton", "wait 1",
                      "tap nextButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label centerLabel: Reference meter reading")) << screen.text();
    calibrate("60");

    // The diffuser accessory chosen instead of paper: the calibration was made with paper, so the
    // change is confirmed first, and it brings back the factory calibration.
    screen = perform({"tap diffuserTypeLabel", "wait 1", "tap seldrakeDiffuserButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label title: Change the diffuser?")) << screen.text();
    screen = perform({"tap Use Diffuser accessory", "wait 1"});
    EXPECT_TRUE(screen.has("  label diffuserSelectionLabel: Diffuser accessory")) << screen.text();
    EXPECT_FALSE(screen.shows("customCalibrationSwitch")) << "back to the factory calibration\n" << screen.text();

    // The accessory's placement: the crosshairs adjusted over the camera and applied.
    screen = perform({"tap Placing the diffuser accessory", "wait 1"});
    EXPECT_TRUE(screen.has("[PlaceAccessoryViewController, full screen]")) << screen.text();
    // Where the camera's place is known, the crosshairs show it and adjusting them is confirmed
    // first; elsewhere Adjust is the only way.
    const auto builtIn = screen.line("  crosshairs crosshairs: at ");
    if (builtIn) {
        screen = perform({"tap secondaryButton", "wait 1"});
        EXPECT_TRUE(screen.has("  label title: Are you sure?")) << screen.text();
        screen = perform({"tap Adjust crosshairs", "wait 1", "drag crosshairs 20 20"});
    } else {
        screen = perform({"tap primaryButton", "wait 1", "drag crosshairs 20 20"});
    }
    EXPECT_TRUE(screen.has("[AdjustCrosshairsViewController, full screen]")) << screen.text();
    const auto adjusted = screen.line("  crosshairs crosshairs: at ");
    EXPECT_NE(adjusted, builtIn) << screen.text();
    screen = perform({"tap doneButton", "wait 1"});
    EXPECT_TRUE(screen.has("[PlaceAccessoryViewController, full screen]")) << screen.text();
    EXPECT_EQ(screen.line("  crosshairs crosshairs: at "), adjusted) << screen.text();
    screen = perform({"tap primaryButton", "wait 1"});
    EXPECT_TRUE(screen.has(presented("SettingsViewController"))) << screen.text();

    // The calibration again, with the accessory; on its way, seven taps on the heading of the
    // reference screen switch the developer setting on.
    screen = perform({"tap Calibrate", "wait 1", "tap gotItButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label calibrationReferenceLabel: Calibration")) << screen.text();
    EXPECT_FALSE(screen.has("  label: Developer mode")) << screen.text();
    // One command of seven taps, 0.1 s apart in the program's time: seven commands of one would
    // be as far apart as a busy machine carries them, past what the gesture takes for one.
    screen = perform({"tap calibrationReferenceLabel 7"});
    EXPECT_TRUE(screen.has("  label: Developer mode")) << screen.text();
    screen = perform({"tap meterCalibrationWorkflowView", "wait 1", "tap nextButton", "wait 1", "tap nextButton", "wait 1"});
    calibrate("60");

    // The language: German from the next start.
    screen = perform({"tap Language", "wait 1"});
    EXPECT_TRUE(screen.has("  picker uiPickerView: [English] | Deutsch | Français | Español | Português | Русский | 简体中文 | 繁體中文"))
        << "every language, the one in use chosen\n" << screen.text();
    screen = perform({"pick uiPickerView 1", "tap languageSelectionButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label title: Language changed")) << screen.text();
    screen = perform({"tap OK", "wait 1"});
    EXPECT_TRUE(screen.has("  label languageSelectionLabel: English")) << "until the next start\n" << screen.text();
    screen = perform({"tap closeButton", "wait 1"});
    EXPECT_FALSE(screen.shows("[SettingsViewController")) << screen.text();

    // A guide read on the site, then, with the site gone, from the archive the program made of it.
    if (online) {
        screen = perform({"tap infoButton"});
        EXPECT_TRUE(screen.has(presented("ModalWebviewViewController"))) << screen.text();
        const std::string page = std::string("  web webView: ") + GuidePages::kOverviewHeading + " " + guides_->site.root() + "/guides/";
        screen = until([&](const Screen& shown) { return shown.shows(page); }, 10, "the guide from the site");
        screen = perform({"tap closeButton", "wait 1"});
        EXPECT_FALSE(screen.shows("[ModalWebviewViewController")) << screen.text();

        guides_.reset();
        screen = perform({"tap infoButton"});
        EXPECT_TRUE(screen.has(presented("ModalWebviewViewController"))) << screen.text();
        // The site does not answer: after 5 s without progress the archive is shown.
        const std::string archive = std::string("  web webView: ") + GuidePages::kOverviewHeading + " file://";
        screen = until([&](const Screen& shown) { return shown.shows(archive); }, 10, "the guide from its archive");
        EXPECT_TRUE(screen.shows("$cache$guides.webarchive")) << screen.text();
        screen = perform({"tap closeButton", "wait 1"});
        EXPECT_FALSE(screen.shows("[ModalWebviewViewController")) << screen.text();
    } else {
        std::cout << "This machine has no default route: the program takes it for offline, so the guide steps were left out.\n";
    }

    // Ended as a desktop ends a program: through the background, storing what was chosen.
    EXPECT_EQ(terminate(), 0);

    // The next start: in German, with the developer button, the meter in range of the developer
    // screen, and everything chosen before.
    guides_ = std::make_unique<GuidePages>();  // the site is back
    start({"--lux-meter-sim", "432.1"});
    // At the second start after the walkthrough a hint teaches the hold button, in German now.
    screen = perform({"wait 1"});
    EXPECT_TRUE(screen.has("  label onboardingTopHeadingLabel: Profi-Tipp")) << screen.text();
    screen = perform({"hold holdButton 1", "wait 1"});
    EXPECT_FALSE(screen.shows("onboarding")) << screen.text();
    EXPECT_TRUE(screen.has("  label measurementUnitLabel: Beleuchtungsstärke")) << screen.text();
    EXPECT_TRUE(screen.has("  label measurementUnitDescriptionLabel: Fußkerzen")) << screen.text();
    EXPECT_EQ(screen.line("  crosshairs crosshairs: at "), adjusted) << "the accessory's place as adjusted\n" << screen.text();
    EXPECT_TRUE(screen.has("  button developerButton: (image icon-developer)")) << screen.text();

    // The guides in German, their button within reach beside the developer button.
    if (online) {
        const std::string page = std::string("  web webView: ") + GuidePages::kOverviewHeading + " " + guides_->site.root() + "/guides-de/";
        perform({"tap infoButton"});
        screen = until([&](const Screen& shown) { return shown.shows(page); }, 10, "the German guide from the site");
        screen = perform({"tap closeButton", "wait 1"});
        EXPECT_FALSE(screen.shows("[ModalWebviewViewController")) << screen.text();
    }

    screen = perform({"tap settingsButton", "wait 1"});
    for (const char* line : {"  label settingsHeadingLabel: Einstellungen", "  segments illuminanceSwitch: [fc] | Lux",
                             "  label diffuserSelectionLabel: Diffusor-Aufsatz", "  label languageSelectionLabel: Deutsch",
                             "  switch customCalibrationSwitch: on", "  label lastCalibrationValueLabel: 60 fc"}) {
        EXPECT_TRUE(screen.has(line)) << line << "\n" << screen.text();
    }
    screen = perform({"tap closeButton", "wait 1"});
    EXPECT_FALSE(screen.shows("[SettingsViewController")) << screen.text();

    // The developer screen: the simulated meter's reading, and the remote control connected to
    // the lab's server with the Connect ID typed into its alert.
    screen = perform({"tap developerButton", "wait 1"});
    EXPECT_TRUE(screen.has("[DeveloperModeViewController, full screen]")) << screen.text();
    EXPECT_TRUE(screen.has("  button hiokiButton: Connect HIOKI")) << screen.text();
    perform({"tap hiokiButton"});
    screen = until([](const Screen& shown) { return shown.shows("RefLux: 432.1 "); }, 10, "the meter's reading");
    EXPECT_TRUE(screen.has("  button hiokiButton: HIOKI ✅")) << screen.text();
    screen = perform({"tap connectButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label title: Vantelo Connect")) << screen.text();
    perform({"tap textField", "type 4711", "tap Connect"});
    screen = until([](const Screen& shown) { return shown.has("  button connectButton: ✅ 4711 ✅"); }, 10, "connected");
    ASSERT_TRUE(remote_.waitForUpgrades(1));
    EXPECT_NE(remote_.targets().front().find("connId=4711"), std::string::npos) << remote_.targets().front();

    EXPECT_EQ(terminate(), 0);
}

// `quit` while the program refreshes the guides from a site of large pages: the transfers under
// way are stopped, so the program ends at once, and no archive is left half written.
TEST(GuideRefreshEndTest, QuitDuringARefreshOfLargePagesEndsAtOnceAndLeavesNoPartialArchive) {
    if (network::NetlinkPathMonitorBackend::currentPath().status != network::Path::Status::satisfied) {
        GTEST_SKIP() << "this machine has no default route: the program takes it for offline and refreshes nothing";
    }
    vantelo::test::TestEnvironment env;
    vantelo::test::LoopbackSite site;
    // Each guide shows the same forty photographs of 1 MiB.
    std::string images;
    for (int i = 0; i < 40; ++i) {
        site.set("/img/" + std::to_string(i) + ".jpg", {200, "image/jpeg", std::string(1024 * 1024, 'p')});
        images += "<img src=\"/img/" + std::to_string(i) + ".jpg\">";
    }
    for (vantelo::Guide guide : vantelo::allGuides) {
        const std::string path = vantelo::guideUrl(guide).substr(vantelo::guideSiteRoot().size());
        site.setHtml(path, "<html><head><title>Guide</title></head><body>" + images + "</body></html>");
    }
    const fs::path home = env.directory() / "home";
    fs::create_directories(home);
    Program program(home, {"automated-screenshots"}, {}, Program::Input{"", true},
                    {"VANTELO_SITE_MAKER_ROOT=" + site.root()});
    // The refresh is under way once photographs are being fetched. From then on the site holds
    // its answers, and the quit comes while a transfer waits for one: a program that waited for
    // the transfers under way (going on with them took it 4 to 19 seconds) would wait for ever
    // here, and the wait's patience fails the test, whatever the machine's pace.
    ASSERT_TRUE(site.waitForRequests(80, vantelo::test::kPatienceSeconds)) << program.errorText();
    site.hold();
    ASSERT_TRUE(site.waitForRequests(site.requested().size() + 1, vantelo::test::kPatienceSeconds)) << program.errorText();
    program.send("quit");
    EXPECT_EQ(program.wait(), 0) << program.errorText();
    // The builds under way were cancelled at the end, not left to whatever the end of the process
    // does to their transfers.
    std::ifstream logFile(home / "diagnostic.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Archiving cancelled: "), std::string::npos) << log.substr(log.size() - std::min<std::size_t>(log.size(), 2000));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home / "caches", error)) {
        const auto name = entry.path().filename().string();
        EXPECT_TRUE(name.ends_with(".webarchive") && name.find(".tmp") == std::string::npos) << name;
    }
}

// The phone of the README's examples, the smallest and the tallest.
INSTANTIATE_TEST_SUITE_P(Models, JourneyTest, ::testing::Values("iPhone 14", "iPhone SE", "iPhone 14 Pro Max"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += c == ' ' ? '_' : c;
                             return name;
                         });

}  // namespace
}  // namespace app
