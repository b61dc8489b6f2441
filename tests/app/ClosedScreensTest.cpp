// Every screen the program presents, opened and closed again and again through the touch console
// as a person would: a closed screen leaves nothing behind. The number of view controllers and
// views comes back to where it stood after the first opening, and so does the heap: a recorder
// that kept a handle on each closed screen kept its memory too.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/MeterHost.h"
#include "app/TouchConsole.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"

namespace app {
namespace {

struct Counts {
    std::size_t controllers = 0;
    std::size_t views = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
    return out << counts.controllers << " view controllers, " << counts.views << " views";
}

Counts live() { return {ui::ViewController::liveCount(), ui::View::liveCount()}; }

// The recorders as a long run leaves them, full: from here on a pair's records only take the
// place of older ones.
void fillRecorders() {
    auto presenter = std::make_shared<ui::ViewController>();
    auto presented = std::make_shared<ui::ViewController>();
    for (std::size_t record = 0; record < 2 * foundation::recentRecordsKept; ++record) {
        ui::PresentationRecorder::shared().record(presenter, presented, ui::ModalPresentationStyle::pageSheet, true);
        ui::AnimationRecorder::shared().record({});
        ui::HapticRecorder::shared().record({});
        analytics::AnalyticsClient::shared().logEvent("earlier", nlohmann::ordered_json::object());
        analytics::ProductAnalytics::shared().track("earlier", nlohmann::ordered_json::object());
    }
}

// A screen the program presents: the taps that open it from the main screen, and those that close
// it again, back to the main screen. `before`: what a person does once first, on the way to it.
struct PresentedScreen {
    const char* name;
    std::vector<std::string> open;
    std::vector<std::string> close;
    std::vector<std::string> before = {};
};

const PresentedScreen presentedScreens[] = {
    {"settings", {"tap settingsButton"}, {"tap closeButton"}},
    {"guides", {"tap infoButton"}, {"tap closeButton"}},
    {"developer screen", {"tap developerButton"}, {"tap dismissButton"}},
    {"a setting's guide", {"tap settingsButton", "tap advancedReadingsGuideButton"}, {"tap closeButton", "tap closeButton"}},
    {"calibration information", {"tap settingsButton", "tap Calibrate"}, {"tap closeButton", "tap closeButton"}},
    {"calibration", {"tap settingsButton", "tap Calibrate", "tap gotItButton", "tap meterCalibrationWorkflowView"},
     {"tap dismissButton", "tap dismissButton", "tap closeButton"}},
    {"language picker", {"tap settingsButton", "tap Language"}, {"tap closeButton", "tap closeButton"}},
    {"diffuser selection", {"tap settingsButton", "tap diffuserTypeLabel"}, {"tap closeButton", "tap closeButton"}},
    {"diffuser guide", {"tap settingsButton", "tap diffuserTypeLabel", "tap learnMoreButton"},
     {"tap closeButton", "tap closeButton", "tap closeButton"}},
    {"accessory placement", {"tap settingsButton", "tap Placing the diffuser accessory"}, {"tap closeButton", "tap closeButton"},
     {"tap settingsButton", "tap diffuserTypeLabel", "tap seldrakeDiffuserButton", "tap closeButton"}},
    // The model's camera is known: adjusting the crosshairs asks first.
    {"crosshairs and their question",
     {"tap settingsButton", "tap Placing the diffuser accessory", "tap secondaryButton", "tap Adjust crosshairs"},
     {"tap doneButton", "tap closeButton", "tap closeButton"}},
};

class ClosedScreensTest : public ::testing::Test {
protected:
    ClosedScreensTest() {
        MeterHost::registerScreens();
        // A user past the terms and the walkthrough, with the developer setting on.
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool("hasAcceptedTerms", true);
        defaults.setBool("hasViewedWalkthrough", true);
        defaults.setBool("QDbTVTB2wQ", true);
        // A still, evenly lit frame: the main screen shows the same all along (no diffuser
        // lifted, no notice), so whatever changes comes from the screens opened over it.
        vantelo::test::writeImageFile(env.directory() / "frame.png", cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)));
        std::ofstream(env.directory() / "still.json")
            << R"({"frames": [{"image": "frame.png", "aperture": 2.2, "exposureTime": 0.01, "iso": 100,)"
               R"( "targetOffset": 0, "whiteBalanceGains": [1.9, 1.0, 1.7]}]})";
        const std::vector<std::string> arguments{"--device", "iPhone 14", "--frames", (env.directory() / "still.json").string()};
        std::vector<std::string> commandLine{"vantelo"};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        foundation::ProcessInfo::processInfo().setArguments(commandLine);
        host = std::make_unique<MeterHost>(std::get<ProgramOptions>(ProgramOptions::parse(arguments)), out, err);
        EXPECT_TRUE(host->start()) << err.str();
        settle();
    }
    ~ClosedScreensTest() override {
        host->console()->receive("quit");
        for (int tick = 0; tick < 250 && !host->isFinished(); ++tick) {
            env.drain();
            env.advanceBy(0.04);
        }
        host.reset();
        env.drain();
    }

    // Performs the lines to their end, and what they set moving.
    void perform(const std::vector<std::string>& lines) {
        for (const auto& line : lines) host->console()->receive(line);
        settle();
    }
    void settle() {
        for (int tick = 0; tick < 1000 && host->console()->isBusy(); ++tick) {
            env.drain();
            env.advanceBy(0.04);
        }
        env.advanceBy(1);
        env.drain();
        out.str("");  // the screens printed: the test reads the console's answers only
    }

    // The guides' site: a loopback port nobody listens on, so a guide ends offline at once.
    vantelo::test::ScopedEnvironmentVariable site{"VANTELO_SITE_MAKER_ROOT", "http://127.0.0.1:9"};
    vantelo::test::TestEnvironment env;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<MeterHost> host;
};

TEST_F(ClosedScreensTest, AClosedScreenLeavesNoControllerViewOrMemoryBehind) {
    constexpr int kPairs = 20;
    // What a closed screen kept before: its controller's storage, one block with the counts of
    // the weak handle the presentation recorder kept on it (3 to 9 KB a pair here). What a pair
    // may leave now: up to about a kilobyte (the most, a guide's), in what the sanitizer counts.
    constexpr double kBytesAPair = 2048;
    for (const auto& screen : presentedScreens) {
        SCOPED_TRACE(screen.name);
        err.str("");
        perform(screen.before);
        // The first opening may make what stays for the rest of the run (a cache, a shared instance).
        perform(screen.open);
        perform(screen.close);
        fillRecorders();
        const Counts before = live();
        // The test environment's copy of the diagnostic log would grow with every pair.
        foundation::setLogSink([](const std::string&) {});
        const auto heapBefore = vantelo::test::HeapPeak::heldNow();
        for (int pair = 0; pair < kPairs; ++pair) {
            perform(screen.open);
            perform(screen.close);
        }
        const double grown = double(vantelo::test::HeapPeak::heldNow()) - double(heapBefore);
        EXPECT_EQ(live(), before) << "after " << kPairs << " more openings";
        if (vantelo::test::HeapPeak::available()) {
            EXPECT_LT(grown / kPairs, kBytesAPair) << "bytes a pair";
        }
        EXPECT_EQ(err.str(), "") << "every tap reached its screen";
    }
}

}  // namespace
}  // namespace app
