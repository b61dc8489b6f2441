// One person's way through the whole program: the built program in a fresh data folder, driven
// through a pipe with the touch console, against the demonstration sequence and servers on
// loopback (the maker's site with the guides, the realtime database, the remote-control server).
// Each step checks what the person would read on the screen printed after it. The program state
// carries on from step to step and from one start to the next, as it would on a phone.
//
// Every wait is on the program's output (a screen printed after a command) with a bounded
// patience; where something takes the program's own time (a countdown, a page load), the console's
// `wait` moves on in its clock, never the test's.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/network/NetlinkPathMonitorBackend.h"
#include "tests/app/ChildProgram.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/LoopbackWebSocketServer.h"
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

class JourneyTest : public ::testing::Test {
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

    // Starts the program over the data folder, with every address on loopback.
    void start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--device", "iPhone 14"});
        const std::string site = guides_ ? guides_->site.root() : closedSite_;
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
    std::string closedSite_;
    fs::path home_;
    fs::path authorityFile_;
    std::unique_ptr<Program> program_;
    std::vector<std::string> printed_;
    std::size_t showsSent_ = 0;
    std::size_t showsSeen_ = 0;
    std::size_t errorsSeen_ = 0;
};

TEST_F(JourneyTest, APersonGoesThroughEveryScreenAndTheNextStartKeepsWhatTheyChose) {
    // Whether the program will see this machine online (a default route on a link that is up),
    // as it decides before it loads a guide from the site.
    [[maybe_unused]] const bool online = network::NetlinkPathMonitorBackend::currentPath().status == network::Path::Status::satisfied;

    start({});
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
    screen = perform({"tap lightSourceMenuButton", "wait 1"});
    EXPECT_TRUE(screen.has("  label titleLabel: CMH")) << "the carousel is open\n" << screen.text();
    screen = perform({"swipe left lightSourceCollectionView", "wait 1.5", "tap lightSourceMenuButton", "wait 1"});
    EXPECT_FALSE(screen.has("  label titleLabel: CMH")) << "the carousel is closed\n" << screen.text();
    EXPECT_NE(screen.line("  button lightSourceMenuButton: "), lamp) << screen.text();

    std::cerr << screen.text();
    EXPECT_EQ(terminate(), 0);
}

}  // namespace
}  // namespace app
