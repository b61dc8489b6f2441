// The developer screen: its texts from values first, then the screen itself over a root screen,
// with the simulated lux meter in range: appearing and leaving, the readout, the hold, the cover,
// the meter's button and the reset of the statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/LuxMeterSimulator.h"
#include "platform/bluetooth/Radio.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/devmode/DeveloperScreenFixture.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/devmode/CoreLogger.h"
#include "vantelo/devmode/DeveloperModeStoryboard.h"
#include "vantelo/devmode/DeveloperModeTexts.h"
#include "vantelo/devmode/DeveloperModeViewController.h"
#include "vantelo/devmode/HiokiBluetoothService.h"
#include "vantelo/devmode/VanteloConnectService.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// A quiet NaN used to put NaN into the detail fields; the texts print it as "NaN" for I_raw but as
// "nan" for refLux, as the expectations below show.
constexpr double kDeveloperNaN = std::numeric_limits<double>::quiet_NaN();

// The view named `name` in the tree under `view`, as the touch console finds it.
std::shared_ptr<ui::View> outlet(const ui::View& view, const std::string& name) {
    // Depth first: a child's whole subtree is searched before its next sibling, so a match nested
    // under an earlier child wins over a later sibling; nullptr when no view in the tree carries
    // the name.
    for (const auto& child : view.subviews()) {
        if (child->outletName() == name) return child;
        if (auto found = outlet(*child, name)) return found;
    }
    return nullptr;
}

// Empty and single-value histories differ: empty gives deviation "0.00" with the rest "NaN", while
// one value gives deviation "NaN". For {2,4,4,4,5,5,7,9} the mean is 5, the squared deviations sum
// to 32, and 32/7 gives about 2.138, shown as "2.14", so the divisor is n−1. For {0.5,−0.5}, 0.5/1
// gives a square root of about 0.707.
TEST(DeveloperModeTextsTest, StatisticsOfTheHistory) {
    struct Case {
        std::vector<double> history;
        AdvancedReadingTexts expected;  // deviation, mean, maximum, minimum
    };
    const Case cases[] = {
        {{}, {"0.00", "NaN", "NaN", "NaN"}},
        {{812.4}, {"NaN", "812", "812", "812"}},
        {{2, 4, 4, 4, 5, 5, 7, 9}, {"2.14", "5", "9", "2"}},
        {{0.5, -0.5}, {"0.707", "0.00", "0.5", "-0.5"}},
    };
    // Each field is checked on its own, so a failure names the wrong text and prints the history
    // that caused it.
    for (const auto& c : cases) {
        const auto texts = advancedReadingTexts(c.history);
        EXPECT_EQ(texts.standardDeviation, c.expected.standardDeviation) << testing::PrintToString(c.history);
        EXPECT_EQ(texts.average, c.expected.average) << testing::PrintToString(c.history);
        EXPECT_EQ(texts.maximum, c.expected.maximum) << testing::PrintToString(c.history);
        EXPECT_EQ(texts.minimum, c.expected.minimum) << testing::PrintToString(c.history);
    }
}

// The factor is shown as its distance from 1 in percent with one decimal: 1.25 gives +25.0% and
// 0.8 gives −20.0%. Exactly 1.0 has no sign. When disabled the text is empty whatever the factor.
// The leading newline lets the text end the details block.
TEST(DeveloperModeTextsTest, UserCalibrationInPercent) {
    const std::tuple<bool, double, const char*> cases[] = {
        {true, 1.25, "\nUCal: +25.0%"}, {true, 0.8, "\nUCal: -20.0%"}, {true, 1.0, "\nUCal: 0.0%"},
        {true, 2.0, "\nUCal: +100.0%"}, {false, 1.25, ""},
    };
    for (const auto& [enabled, factor, text] : cases) EXPECT_EQ(userCalibrationText(enabled, factor), text) << factor;
}

TEST(DeveloperModeTextsTest, TheBlockOfRawValues) {
    DeveloperDetails details;
    details.refLux = 500;
    details.I_raw = 0.012345;
    details.cct = 5123.4;
    details.activeFps = 30;
    details.fps = 25;
    details.exposureDebugText = "I: 23 E: 0.001 O: 0.00";
    details.meanY = 0.5;
    details.meanYCenter = 1e-10;
    details.diffuser = Diffuser::ACCESSORY;
    details.isDiffused = true;
    // Worked numbers: refLux 500 becomes "500.0", cct 5123.4 becomes "5120 K", meanYCenter 1e-10
    // becomes "0.00" while meanY 0.5 stays "0.5". A diffused reading adds no warning line.
    EXPECT_EQ(developerDetailsText(details),
              "RefLux: 500.0 I_raw: 0.0123\n5120 K FPS: Cam 30 Core 25\nI: 23 E: 0.001 O: 0.00\nY: 0.5 YC: 0.00\nD: ACCESSORY");

    // An absent refLux prints "---" and an absent activeFps prints −1. A NaN I_raw prints "NaN".
    // isDiffused false adds the warning line, and an enabled calibration appends its percentage as
    // the last line.
    details.refLux = std::nullopt;
    details.activeFps = std::nullopt;
    details.isDiffused = false;
    details.isUserCalibrationEnabled = true;
    details.userCalibrationFactor = 1.25;
    details.diffuser = Diffuser::PAP_80;
    details.I_raw = kDeveloperNaN;
    EXPECT_EQ(developerDetailsText(details), "RefLux: --- I_raw: NaN\n5120 K FPS: Cam -1 Core 25\nI: 23 E: 0.001 O: 0.00\n"
                                             "Y: 0.5 YC: 0.00\nD: PAP_80\n⚠️ not diffused!\nUCal: +25.0%");
    // A refLux that is present but NaN is not the absent case. Only its prefix is pinned, as
    // lowercase "nan". An undecided isDiffused adds no warning.
    details.refLux = kDeveloperNaN;
    details.isDiffused = std::nullopt;
    details.isUserCalibrationEnabled = false;
    EXPECT_EQ(developerDetailsText(details).substr(0, 12), "RefLux: nan ");
    EXPECT_EQ(developerDetailsText(details).find("diffused"), std::string::npos) << "undecided is no warning";
}

// Adds two helpers to the shared fixture. The first stands in for one core tick by posting the 25
// fps update with the current tick counter. The second reads the key window's view tree as text.
class DeveloperModeTest : public test::DeveloperScreenFixture {
protected:
    void refresh() { Core::shared().notifications.post(NotificationName::coreUpdated25Fps, Core::shared().tickCounter); }
    std::string text() const { return ui::textSnapshot(*window); }
};

// The hold, lux and tick are set before opening, so the test can see the screen clear the hold and
// post the three updates carrying tick 7.
TEST_F(DeveloperModeTest, AppearingClearsTheHoldAndRefreshesAtOnce) {
    auto& core = Core::shared();
    core.onHold = true;
    core.lux = 987.65;
    core.tickCounter = 7;
    std::vector<std::string> posted;
    std::optional<std::string> shownBySecondPost;
    // Records each notification this observer receives as name@intObject, with −1 when the object
    // is absent. It also reads the value label from inside the second post.
    auto observation = core.notifications.addObserver("", [&](const foundation::Notification& n) {
        posted.push_back(n.name + "@" + std::to_string(n.intObject().value_or(-1)));
        // By the second of the three posts the screen has refreshed from the first.
        auto shown = std::dynamic_pointer_cast<DeveloperModeViewController>(root->presentedViewController());
        // At the second post the label already shows lux 987.65 rounded to "988", so the screen
        // refreshed from the first post while the others were still being sent.
        if (posted.size() == 2 && shown) shownBySecondPost = shown->measurementValueLabel->text();
    });
    open();
    EXPECT_EQ(screen->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
    EXPECT_TRUE(core.developerMode);
    EXPECT_FALSE(core.onHold);
    // Asserted first so that slicing the first three entries cannot run past the end.
    ASSERT_GE(posted.size(), 3u);
    EXPECT_EQ(std::vector(posted.begin(), posted.begin() + 3),
              (std::vector<std::string>{"CoreUpdated25Fps@7", "CoreUpdated5Fps@7", "CoreUpdatedCustomFps@7"}));
    EXPECT_EQ(shownBySecondPost, "988") << "the screen's own refresh ran";
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(screen->hiokiButton->currentTitle(), "Connect HIOKI");
    EXPECT_EQ(screen->holdButton->backgroundColor(), ui::Color::lightGrayColor());
    // Each of these outlet names must appear in the window's text snapshot.
    for (const char* name : {"measurementDetailsLabel", "advancedReadingsStdDevLabel", "connectButton", "hiokiButton",
                             "holdButton", "dismissButton"}) {
        EXPECT_NE(text().find(name), std::string::npos) << name << " reachable from the console\n" << text();
    }
}

TEST_F(DeveloperModeTest, LeavingStopsTheRefreshAndLeavesCameraHoldAndIdleTimer) {
    open();
    ui::HapticRecorder::shared().clear();
    // The dismiss button is found by its outlet name in the view tree, not through a member. The
    // one simulated second lets the dismissal finish before the checks.
    window->tap(*outlet(*screen->view(), "dismissButton"));
    env.advanceBy(1);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), 1u);
    EXPECT_FALSE(root->presentedViewController());
    auto& core = Core::shared();
    EXPECT_FALSE(core.developerMode);
    EXPECT_EQ(VanteloConnectService::shared().connectionState(), VanteloConnectState::READY) << "the link ends";
    // The idle timer stays disabled after leaving, and the link service is back in READY.
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    // A marker text plus a new lux and a posted update: if the screen still observed updates, the
    // label would be overwritten.
    screen->measurementValueLabel->setText("left");
    core.lux = 1;
    refresh();
    EXPECT_EQ(screen->measurementValueLabel->text(), "left");
}

TEST_F(DeveloperModeTest, TheHoldButtonHoldsAndReleases) {
    open();
    ui::HapticRecorder::shared().clear();
    // A held core turns the button orange and a released one turns it back to light gray. Both
    // taps are checked with no haptic event recorded since the clear.
    window->tap(*screen->holdButton);
    EXPECT_TRUE(Core::shared().onHold);
    EXPECT_EQ(screen->holdButton->backgroundColor(), ui::Color::systemOrangeColor()) << "refreshed by the posted updates";
    window->tap(*screen->holdButton);
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_EQ(screen->holdButton->backgroundColor(), ui::Color::lightGrayColor());
    EXPECT_EQ(ui::HapticRecorder::shared().events().size(), 0u) << "no haptic for the hold";
}

TEST_F(DeveloperModeTest, TheScreenServesTheRemoteControl) {
    open();
    auto& remote = VanteloConnectService::shared();
    // The remote service's delegate, lux meter and series logger are compared as base-class
    // pointers against the screen and the two shared services.
    EXPECT_EQ(remote.developerModeDelegate, std::static_pointer_cast<DeveloperModeDelegate>(screen));
    EXPECT_EQ(remote.luxMeter, std::static_pointer_cast<ReferenceLuxMeter>(HiokiBluetoothService::sharedPointer()));
    EXPECT_EQ(remote.seriesLogger, std::static_pointer_cast<MeasurementSeriesLogger>(CoreLogger::sharedPointer()));
    // The connect button's title follows the service state: CONNECTING shows the ellipsis, and
    // CONNECTED shows the connect ID between two check marks.
    remote.setState(VanteloConnectState::CONNECTING);
    EXPECT_EQ(screen->connectButton->currentTitle(), "Connecting \u2026");
    remote.connectId = "42";
    remote.setState(VanteloConnectState::CONNECTED);
    EXPECT_EQ(screen->connectButton->currentTitle(), "✅ 42 ✅");
    remote.setState(VanteloConnectState::READY);
    // Only in READY does a tap present the ID entry, as an alert over the developer screen.
    window->tap(*screen->connectButton);
    env.advanceBy(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert) << "the connect-ID entry over the screen";
    EXPECT_EQ(alert->title(), "Vantelo Connect");
    EXPECT_TRUE(Core::shared().developerMode) << "an alert over the screen does not leave it";
    // Takes the alert down before the fixture's teardown dismisses the screen.
    screen->dismiss(false);
    env.advanceBy(1);
}

TEST_F(DeveloperModeTest, ACoverTurnedOffForGoodIgnoresTaps) {
    open();
    auto& remote = VanteloConnectService::shared();
    // Brightness 0 from the remote shows the cover and sets screenOffState. The drain lets that
    // queued work run.
    remote.setScreenBrightness(0);
    env.drain();
    EXPECT_FALSE(screen->blackoutView->isHidden());
    EXPECT_TRUE(remote.screenOffState);
    // While enforcedOff is set, a tap changes nothing: the cover stays and brightness stays 0.
    // Once it is cleared, the same tap hides the cover and screenOffState turns false.
    remote.enforcedOff = true;
    window->tap(*screen->blackoutView);
    env.drain();
    EXPECT_FALSE(screen->blackoutView->isHidden());
    EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 0);
    remote.enforcedOff = false;
    window->tap(*screen->blackoutView);
    env.drain();
    EXPECT_TRUE(screen->blackoutView->isHidden());
    EXPECT_FALSE(remote.screenOffState) << "the next status reports the screen on";
}

TEST_F(DeveloperModeTest, TheCoverHidesAtATapAndLightsTheScreen) {
    open();
    EXPECT_TRUE(screen->blackoutView->isHidden());
    screen->showBlackoutView();
    EXPECT_FALSE(screen->blackoutView->isHidden());
    // Brightness is set to 0 before the tap, so the 0.2 afterwards shows that the tap lit the
    // screen. Hiding directly by method needs no tap.
    ui::Screen::main().setBrightness(0);
    window->tap(*screen->blackoutView);
    env.drain();
    EXPECT_TRUE(screen->blackoutView->isHidden());
    EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 0.2);
    screen->showBlackoutView();
    screen->hideBlackoutView();
    EXPECT_TRUE(screen->blackoutView->isHidden());
}

TEST_F(DeveloperModeTest, TheMeterButtonConnectsAndTheReadingIsShown) {
    open();
    ui::HapticRecorder::shared().clear();
    // The title changes and one medium impact is recorded at once, before any radio work. The
    // drain then lets discovery and connection finish.
    window->tap(*screen->hiokiButton);
    EXPECT_EQ(screen->hiokiButton->currentTitle(), "Scanning...");
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), 1u);
    env.drain();
    EXPECT_EQ(screen->hiokiButton->currentTitle(), "HIOKI ✅");
    EXPECT_EQ(meter->queriesReceived(), 1u) << "the screen writes the first query";
    // After one reply delay the fixture's 500 lx meter has answered, but the details label only
    // changes when an update is posted.
    env.advanceBy(meter->replyDelay());
    refresh();
    EXPECT_EQ(screen->measurementDetailsLabel->text().value_or("").substr(0, 20), "RefLux: 500.0 I_raw:");

    // A second tap disconnects and clears the core's reference, so the next refresh prints "---".
    window->tap(*screen->hiokiButton);
    env.drain();
    EXPECT_EQ(screen->hiokiButton->currentTitle(), "Connect HIOKI");
    EXPECT_FALSE(Core::shared().refLux);
    refresh();
    EXPECT_EQ(screen->measurementDetailsLabel->text().value_or("").substr(0, 12), "RefLux: --- ");

    // Powering the radio off reaches the button title through the status change, without a tap.
    bluetooth::Radio::shared().setState(bluetooth::ManagerState::poweredOff);
    env.drain();
    EXPECT_EQ(screen->hiokiButton->currentTitle(), "BT is off ⚠️");
}

TEST_F(DeveloperModeTest, ATapOnTheStatisticsFadesAndRestartsTheHistory) {
    open();
    auto& core = Core::shared();
    core.advancedReadingLuxArray = {1, 2, 3};
    core.advancedReadingCctArray = {4000};
    ui::HapticRecorder::shared().clear();
    // The tap starts a fade: alpha is 0 at once, but both histories are emptied only after 0.15
    // simulated seconds, when alpha is back to 1.
    window->tap(*screen->advancedReadingsView);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), 1u);
    EXPECT_EQ(screen->advancedReadingsView->alpha(), 0);
    EXPECT_EQ(core.advancedReadingLuxArray.size(), 3u) << "emptied only once faded out";
    env.advanceBy(0.15);
    EXPECT_TRUE(core.advancedReadingLuxArray.empty());
    EXPECT_TRUE(core.advancedReadingCctArray.empty());
    EXPECT_EQ(screen->advancedReadingsView->alpha(), 1);
    refresh();
    // With the histories empty, the labels show the same texts as the empty case in
    // StatisticsOfTheHistory.
    EXPECT_EQ(screen->advancedReadingsStdDevLabel->text(), "0.00");
    EXPECT_EQ(screen->advancedReadingsAverageLabel->text(), "NaN");
}

}  // namespace
}  // namespace vantelo
