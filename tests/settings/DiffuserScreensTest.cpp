/*
 * Drives the diffuser selection and diffuser detection settings screens, presented from storyboard
 * scenes over a bare root controller in a key window. Virtual time is advanced so that
 * presentations, alerts and delayed tooltips get to run. The fixture registers the interface files
 * and storyboards, sets the Diffuser scene to build StandInDiffuserScreen, clears the came-online
 * handler, and points guide pages at a local port. Tests read the window's text snapshot, frames
 * against the safe area, alerts, Core and user-defaults state, notifications, log lines and
 * haptics. Teardown dismisses every presentation, closes the window and drains page loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/settings/DiffuserDetectionViewController.h"
#include "vantelo/settings/DiffuserSelectionViewController.h"
#include "vantelo/settings/SettingsStoryboard.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

// Built for the Diffuser storyboard's DiffuserRequiredViewController scene, so a test can
// recognise that screen by its type.
class StandInDiffuserScreen : public ui::ViewController {};

// Counts diffuserDetectionStateChanged calls; each way out of the detection screen must add
// exactly one.
class DetectionDelegateRecorder : public DiffuserDetectionDelegate {
public:
    void diffuserDetectionStateChanged() override { ++calls; }
    int calls = 0;
};

// Substring match, used both on the window's text snapshot and on single log lines.
bool diffuserLineContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The diffuser screens presented over a root screen, as the settings present them.
class DiffuserScreensTest : public ::testing::Test {
protected:
    DiffuserScreensTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerSettingsStoryboard();
        registerGuidesStoryboard();
        NetworkService::setCameOnlineHandler({});  // no guide cache refresh in these tests
        // The scene's factory makes a StandInDiffuserScreen, and its view fills the main screen's
        // bounds.
        ui::Storyboard::registerScene(
            "Diffuser", "DiffuserRequiredViewController", [] { return std::make_shared<StandInDiffuserScreen>(); },
            [](ui::ViewController&) { return std::make_shared<ui::View>(ui::Screen::main().bounds()); });
        test::usePhoneScreen();
        root = std::make_shared<ui::ViewController>();
        window = test::showInKeyWindow(root);
        // Draining runs the work queued by showing the window before any test begins.
        env.drain();
    }
    // Dismisses one presentation level per pass, with a virtual second for it, until the root
    // presents nothing.
    ~DiffuserScreensTest() override {
        while (root->presentedViewController()) {
            root->dismiss(false);
            env.advanceBy(1);
        }
        test::closeKeyWindow(window);
        root.reset();
        for (int round = 0; round < 4; ++round) {  // the guide's page load, if one was opened
            // Waits for the URL session to go idle, with 10 as the limit, and then drains, so a
            // page load's completions run while the environment still exists.
            foundation::URLSession::shared().waitUntilIdle(10);
            env.drain();
        }
    }

    // Presents the scene animated and lets 0.5 s of virtual time pass so the presentation can
    // finish before the test looks.
    template <typename T>
    std::shared_ptr<T> open(const std::string& identifier) {
        auto screen = ui::Storyboard::named("Settings")->instantiate<T>(identifier);
        root->present(screen, true);
        env.advanceBy(0.5);
        return screen;
    }
    // Null when the screen presents nothing or presents something other than an alert.
    std::shared_ptr<ui::AlertController> alertOver(const ui::ViewController& screen) const {
        return std::dynamic_pointer_cast<ui::AlertController>(screen.presentedViewController());
    }
    // The snapshot lists views as kind, name and text, as in "button learnMoreButton: …".
    std::string text() const { return ui::textSnapshot(*window); }
    std::size_t logCount(const std::string& part) const {
        std::size_t count = 0;
        for (const auto& line : env.logLines()) count += diffuserLineContains(line, part) ? 1 : 0;
        return count;
    }
    static std::string localized(const std::string& key) { return foundation::localized(key); }
    static std::size_t mediumImpacts() { return ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium); }

    // A user calibration in force, with its record.
    static void calibrate(double factor) {
        Core::shared().setUserCalibrationFactor(factor);
        Core::shared().setUserCalibrationEnabled(true);
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setString(SettingsKey::lastCalibrationValue, "500 lux");
        defaults.setDate(SettingsKey::lastCalibrationDate, foundation::Date{86400});
        defaults.setInteger(SettingsKey::deviceCalibrationVersion, 9);
    }

    // Guide pages stay on this machine: nothing listens at the site's port.
    test::ScopedEnvironmentVariable siteRoot{"VANTELO_SITE_MAKER_ROOT", "http://127.0.0.1:9"};
    // Declared after siteRoot, so the variable is set before the environment is built and removed
    // only after the environment is destroyed.
    test::TestEnvironment env;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

// The learn-more button presents the web guide over the selection. It opens DIFFUSER_REQUIRED with
// no hash and no main-view delegate, at a URL containing that guide's localized path.
TEST_F(DiffuserScreensTest, TheSelectionShowsItsTexts) {
    auto selection = open<DiffuserSelectionViewController>("DiffuserSelectionViewController");
    const auto shown = text();
    for (const std::string& line : {"label headingLabel: " + localized("generic.diffuser_type"),
                                    "button paperDiffuserButton: " + localized("diffuser_type.paper.button"),
                                    "button seldrakeDiffuserButton: " + localized("diffuser_type.accessory.button"),
                                    "button learnMoreButton: " + localized("generic.learn_more.button")}) {
        EXPECT_TRUE(diffuserLineContains(shown, line)) << line << " in\n" << shown;
    }
    ASSERT_TRUE(window->tap(*selection->learnMoreButton));
    env.advanceBy(1);
    auto guide = std::dynamic_pointer_cast<ModalWebviewViewController>(selection->presentedViewController());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->initialGuide, std::optional<Guide>(Guide::DIFFUSER_REQUIRED));
    EXPECT_EQ(guide->guideHash, std::nullopt);
    EXPECT_TRUE(guide->mainViewDelegate.expired());
    EXPECT_TRUE(diffuserLineContains(guide->webView->url().value_or(""), "/guides/" + vantelo::localized(Guide::DIFFUSER_REQUIRED) + "/"));
}

// The two choices keep the distance to the bottom they have on a home-button phone from the safe
// area's bottom, so a phone's home indicator never lies between them and the edge they keep to.
TEST_F(DiffuserScreensTest, TheChoicesKeepTheirDistanceAboveTheHomeIndicator) {
    // The top inset is 20 without a home indicator and 47 with a 34-point one. The accessory
    // button must end 36 points and the paper button 100 points above the safe bottom in both
    // cases, so the indicator lifts both by 34.
    for (const double indicator : {0.0, 34.0}) {
        // The window the screen shows has the screen's safe area, as on a phone.
        ui::Screen::main().setSafeAreaInsets({indicator > 0 ? 47.0 : 20.0, 0, indicator, 0});
        window->setSafeAreaInsets(ui::Screen::main().safeAreaInsets());
        auto selection = open<DiffuserSelectionViewController>("DiffuserSelectionViewController");
        const double safeBottom = ui::Screen::main().bounds().height() - indicator;
        EXPECT_DOUBLE_EQ(safeBottom - selection->seldrakeDiffuserButton->frameInWindow().maxY(), 36) << indicator;
        EXPECT_DOUBLE_EQ(safeBottom - selection->paperDiffuserButton->frameInWindow().maxY(), 100) << indicator;
        selection->dismiss(false);
        env.advanceBy(1);
    }
}

// The selection sheet and the detection's column lay out from the safe area their views have when
// they lay out: a change of the window's safe area moves the choices and the column's end with it.
TEST_F(DiffuserScreensTest, TheSheetsFollowAChangeOfTheirViewsSafeArea) {
    // Each sheet opens with no bottom inset and then gets 0, 34 or 60. The gaps 36 and 100 must
    // follow that change, and the detection column must end at the height minus the inset.
    const double height = window->bounds().height();
    const auto selectionGaps = [&](const DiffuserSelectionViewController& selection) {
        const double safeBottom = height - window->safeAreaInsets().bottom;
        return std::vector<double>{safeBottom - selection.seldrakeDiffuserButton->frameInWindow().maxY(),
                                   safeBottom - selection.paperDiffuserButton->frameInWindow().maxY()};
    };
    for (const double indicator : {0.0, 34.0, 60.0}) {
        window->setSafeAreaInsets({20, 0, 0, 0});
        env.drain();
        auto selection = open<DiffuserSelectionViewController>("DiffuserSelectionViewController");
        window->setSafeAreaInsets({20, 0, indicator, 0});
        env.drain();
        EXPECT_EQ(selectionGaps(*selection), (std::vector<double>{36, 100})) << indicator;
        selection->dismiss(false);
        env.advanceBy(1);

        auto detection = open<DiffuserDetectionViewController>("DiffuserDetectionViewController");
        window->setSafeAreaInsets({20, 0, 0, 0});
        env.drain();
        window->setSafeAreaInsets({20, 0, indicator, 0});
        env.drain();
        auto column = detection->warningView->superview();  // the column over the safe area
        ASSERT_TRUE(column);
        EXPECT_EQ(column->frameInWindow().maxY(), height - indicator) << indicator;
        detection->dismiss(false);
        env.advanceBy(1);
    }
}

// Which choices ask first: only a new type while a calibration other than 1 is in force. The same
// type again is applied again without a calibration, and changes nothing at all with one, so it
// never ends a calibration.
TEST_F(DiffuserScreensTest, AChoiceAsksOnlyWhenItWouldEndACalibration) {
    // NaN compares unequal to 1.0, so it counts as a calibration in force and the choice asks,
    // just as with 1.2.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double factor;
        Diffuser current;
        Diffuser chosen;
        bool asks;
        bool applied;
    };
    const Row rows[] = {
        {1.0, Diffuser::PAP_80, Diffuser::ACCESSORY, false, true},
        {1.0, Diffuser::ACCESSORY, Diffuser::PAP_80, false, true},
        {1.0, Diffuser::PAP_80, Diffuser::PAP_80, false, true},
        {1.0, Diffuser::ACCESSORY, Diffuser::ACCESSORY, false, true},
        {1.2, Diffuser::PAP_80, Diffuser::ACCESSORY, true, false},
        {1.2, Diffuser::ACCESSORY, Diffuser::PAP_80, true, false},
        {1.2, Diffuser::ACCESSORY, Diffuser::ACCESSORY, false, false},
        {nan, Diffuser::PAP_80, Diffuser::ACCESSORY, true, false},
    };
    // Each row starts from its own diffuser and calibration, set directly on Core.
    for (const auto& row : rows) {
        const std::string label = std::to_string(row.factor) + " " + std::string(caseName(row.current)) + " → " +
                                  std::string(caseName(row.chosen));
        Core::shared().setDiffuser(row.current);
        Core::shared().setUserCalibrationFactor(row.factor);
        Core::shared().setUserCalibrationEnabled(row.factor != 1.0);
        int changes = 0;
        auto observation = foundation::NotificationCenter::defaultCenter().addObserver(
            NotificationName::diffuserTypeChanged, [&changes](const foundation::Notification&) { ++changes; });
        // Taken before the row, since log lines add up over the rows.
        const auto changedEvents = logCount("-> EVENT: Diffuser changed");

        auto selection = open<DiffuserSelectionViewController>("DiffuserSelectionViewController");
        const auto before = mediumImpacts();
        ASSERT_TRUE(window->tap(row.chosen == Diffuser::PAP_80 ? *selection->paperDiffuserButton : *selection->seldrakeDiffuserButton));
        env.advanceBy(1);
        // Every tap plays one medium impact, whether or not it asks.
        EXPECT_EQ(mediumImpacts(), before + 1) << label;
        EXPECT_EQ(static_cast<bool>(alertOver(*selection)), row.asks) << label;
        // Without a question the selection closes; with one it stays presented under the alert.
        EXPECT_EQ(root->presentedViewController() == nullptr, !row.asks) << label << ": every choice closes the screen";
        EXPECT_EQ(changes, row.applied ? 1 : 0) << label;
        EXPECT_EQ(logCount("-> EVENT: Diffuser changed"), changedEvents + (row.applied ? 1 : 0)) << label;
        EXPECT_EQ(Core::shared().diffuser(), row.applied ? row.chosen : row.current) << label;
        // The only row that neither asks nor applies, the same type under a calibration, must
        // leave the calibration enabled.
        if (!row.applied && !row.asks) {
            EXPECT_EQ(Core::shared().isUserCalibrationEnabled(), row.factor != 1.0) << label << ": the calibration stays";
        }
        // Dismissing from the root closes the selection and its alert before the next row.
        if (row.asks) {
            root->dismiss(false);
            env.advanceBy(1);
        }
    }
}

// Confirming sets the accessory type, puts the factor back to 1, disables the calibration and
// clears its record to version 0, date 0 and an empty value. The diffuser notification is posted
// before the calibration one. The change is logged once as an event and once as state.
TEST_F(DiffuserScreensTest, ConfirmingResetsTheCalibrationRecord) {
    Core::shared().setDiffuser(Diffuser::PAP_80);
    calibrate(1.2);
    std::vector<std::string> posted;
    auto onDiffuser = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::diffuserTypeChanged, [&posted](const foundation::Notification& n) { posted.push_back(n.name); });
    auto onCalibration = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::userCalibrationChanged, [&posted](const foundation::Notification& n) { posted.push_back(n.name); });

    auto selection = open<DiffuserSelectionViewController>("DiffuserSelectionViewController");
    ASSERT_TRUE(window->tap(*selection->seldrakeDiffuserButton));
    env.advanceBy(1);
    auto alert = alertOver(*selection);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle(), ui::AlertController::Style::alert);
    EXPECT_EQ(alert->title(), localized("diffuser_type.alert.title"));
    // The destructive action comes first, and its title fills the localized template with the
    // accessory's localized name; cancel comes second.
    const std::string confirm =
        foundation::formatString(localized("diffuser_type.alert.select"), {localizedName(Diffuser::ACCESSORY)});
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), confirm);
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertAction::Style::destructive);
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertAction::Style::cancel);
    EXPECT_TRUE(diffuserLineContains(text(), "button action: " + confirm)) << text();

    ASSERT_TRUE(alert->tapAction(confirm));
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController()) << text();
    EXPECT_EQ(Core::shared().diffuser(), Diffuser::ACCESSORY);
    EXPECT_EQ(Core::shared().userCalibrationFactor(), 1.0);
    EXPECT_FALSE(Core::shared().isUserCalibrationEnabled());
    auto& defaults = foundation::UserDefaults::standard();
    EXPECT_EQ(defaults.integer(SettingsKey::deviceCalibrationVersion), 0);
    EXPECT_EQ(UserDefaultsAccessors::lastCalibrationDate(), std::optional<foundation::Date>(foundation::Date{0}));
    EXPECT_EQ(defaults.string(SettingsKey::lastCalibrationValue), std::optional<std::string>(""));
    EXPECT_EQ(posted, (std::vector<std::string>{NotificationName::diffuserTypeChanged, NotificationName::userCalibrationChanged}));
    EXPECT_EQ(logCount("-> EVENT: Diffuser changed | PARAMS: [\"Diffuser\": \"ACCESSORY\"]"), 1u);
    EXPECT_EQ(logCount("-> STATE: Diffuser: ACCESSORY"), 1u);
}

// Cancelling the alert closes both screens and keeps the type, factor, enabled flag and recorded
// value.
TEST_F(DiffuserScreensTest, CancellingClosesWithNothingChanged) {
    Core::shared().setDiffuser(Diffuser::PAP_80);
    calibrate(1.2);
    auto selection = open<DiffuserSelectionViewController>("DiffuserSelectionViewController");
    ASSERT_TRUE(window->tap(*selection->seldrakeDiffuserButton));
    env.advanceBy(1);
    auto alert = alertOver(*selection);
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapAction(localized("generic.cancel.button")));
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(Core::shared().diffuser(), Diffuser::PAP_80);
    EXPECT_EQ(Core::shared().userCalibrationFactor(), 1.2);
    EXPECT_TRUE(Core::shared().isUserCalibrationEnabled());
    EXPECT_EQ(foundation::UserDefaults::standard().string(SettingsKey::lastCalibrationValue), std::optional<std::string>("500 lux"));
}

// There are four ways out: closeButtonTapped called directly, a tap on cancel, and the disable
// button's alert either confirmed or cancelled. Each way calls the delegate exactly once, and only
// the confirmed disable turns detection off.
TEST_F(DiffuserScreensTest, TheDetectionScreenTellsItsDelegateOnceForEveryWayOut) {
    enum class Exit { close, cancel, disable, alertCancel };
    for (const auto exit : {Exit::close, Exit::cancel, Exit::disable, Exit::alertCancel}) {
        Core::shared().setDiffuserDetectionEnabled(true);
        auto recorder = std::make_shared<DetectionDelegateRecorder>();
        auto detection = ui::Storyboard::named("Settings")->instantiate<DiffuserDetectionViewController>("DiffuserDetectionViewController");
        detection->delegate = recorder;
        root->present(detection, true);
        env.advanceBy(0.5);
        switch (exit) {
        // Calls the action itself, with the cancel button as sender and no tap.
        case Exit::close: detection->closeButtonTapped(*detection->cancelButton); break;
        case Exit::cancel: ASSERT_TRUE(window->tap(*detection->cancelButton)); break;
        case Exit::disable:
        case Exit::alertCancel: {
            ASSERT_TRUE(window->tap(*detection->disableDetectionButton));
            env.advanceBy(0.5);
            EXPECT_EQ(recorder->calls, 0) << "an alert over the screen is no way out";
            auto alert = alertOver(*detection);
            ASSERT_TRUE(alert);
            ASSERT_TRUE(alert->tapAction(exit == Exit::disable ? localized("diffuser_detection.disable.button")
                                                                : localized("generic.cancel.button")));
            break;
        }
        }
        env.advanceBy(1);
        EXPECT_FALSE(root->presentedViewController()) << static_cast<int>(exit);
        EXPECT_EQ(recorder->calls, 1) << static_cast<int>(exit);
        EXPECT_EQ(Core::shared().isDiffuserDetectionEnabled(), exit != Exit::disable) << static_cast<int>(exit);
    }
}

// The displayed event is logged when the screen is presented. The tooltip appears between 1.49 s
// and 1.5 s. It is 274 × 120, centred on the button, with its bottom edge on the button's top: y =
// midY − height / 2 − 120. Two taps on the button close it and then reopen it at the same frame.
TEST_F(DiffuserScreensTest, TheDetectionTooltipShowsAfterOneAndAHalfSecondsAndToggles) {
    auto detection = ui::Storyboard::named("Settings")->instantiate<DiffuserDetectionViewController>("DiffuserDetectionViewController");
    root->present(detection, true);
    const auto shown = text();
    EXPECT_TRUE(diffuserLineContains(shown, "label upperParagraphLabel: " + localized("diffuser_detection.upper_paragraph.label") +
                                    localized("diffuser_detection.upper_paragraph.addon")))
        << shown;
    EXPECT_EQ(logCount("-> EVENT: Diffuser Detection Screen displayed"), 1u);
    env.advanceBy(1.49);
    EXPECT_FALSE(detection->diffuserTooltipView);
    env.advanceBy(0.01);
    ASSERT_TRUE(detection->diffuserTooltipView);
    const auto button = detection->diffuserTooltipButton->frame();
    const ui::Rect expected{button.midX() - 137, button.midY() - 120 - button.height() / 2, 274, 120};
    EXPECT_EQ(detection->diffuserTooltipView->frame(), expected);
    EXPECT_TRUE(diffuserLineContains(text(), localized("main.diffuser.tooltip.title"))) << text();

    ASSERT_TRUE(window->tap(*detection->diffuserTooltipButton));
    EXPECT_FALSE(detection->diffuserTooltipView);
    ASSERT_TRUE(window->tap(*detection->diffuserTooltipButton));
    ASSERT_TRUE(detection->diffuserTooltipView);
    EXPECT_EQ(detection->diffuserTooltipView->frame(), expected);
}

// A tap at 0.5 s opens the tooltip early. When the delayed one falls due at 1.5 s, the open
// tooltip is kept and no second TooltipView is added beside the button.
TEST_F(DiffuserScreensTest, TheDelayedTooltipLeavesAnOpenOneAloneAndAGoneScreen) {
    auto detection = ui::Storyboard::named("Settings")->instantiate<DiffuserDetectionViewController>("DiffuserDetectionViewController");
    root->present(detection, true);
    env.advanceBy(0.5);
    ASSERT_TRUE(window->tap(*detection->diffuserTooltipButton));
    const auto opened = detection->diffuserTooltipView;
    ASSERT_TRUE(opened);
    env.advanceBy(1.5);
    EXPECT_EQ(detection->diffuserTooltipView, opened) << "one tooltip only";
    std::size_t tooltips = 0;
    // Beside its button, in the content that scrolls on a short phone.
    for (const auto& child : detection->diffuserTooltipButton->superview()->subviews()) {
        tooltips += std::dynamic_pointer_cast<TooltipView>(child) ? 1 : 0;
    }
    EXPECT_EQ(tooltips, 1u);

    // Closed and released before the tooltip is due: nothing happens later.
    root->dismiss(false);
    env.advanceBy(0.1);
    std::weak_ptr<DiffuserDetectionViewController> weak = detection;
    detection = ui::Storyboard::named("Settings")->instantiate<DiffuserDetectionViewController>("DiffuserDetectionViewController");
    root->present(detection, true);
    env.advanceBy(0.2);
    root->dismiss(false);
    env.advanceBy(0.1);
    weak = detection;
    // Dropping the last strong reference must free the controller, so the pending delay does not
    // hold it. The 2 s that follow let the delay come due with no screen left.
    detection.reset();
    EXPECT_TRUE(weak.expired());
    env.advanceBy(2);
}

// Once the tooltip has shown, its primary button presents the Diffuser scene, a
// StandInDiffuserScreen here, over the detection screen.
TEST_F(DiffuserScreensTest, TheTooltipsLearnMoreOpensTheDiffuserRequiredScreenOverTheDetection) {
    auto detection = ui::Storyboard::named("Settings")->instantiate<DiffuserDetectionViewController>("DiffuserDetectionViewController");
    root->present(detection, true);
    env.advanceBy(2);
    ASSERT_TRUE(detection->diffuserTooltipView);
    detection->tooltipPrimaryButtonTapped();
    env.advanceBy(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<StandInDiffuserScreen>(detection->presentedViewController()));
}

}  // namespace
}  // namespace vantelo
