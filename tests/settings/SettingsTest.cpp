/*
 * Tests the settings screen, presented over a main screen in a window, at the two screen heights
 * 599 and 600 points, and with German as the app language in a derived fixture. The fixture
 * constructor registers the storyboards and the empty scenes, sizes the main screen, installs a
 * recording mail transport and builds the window. Tests then call open() to present a fresh
 * settings controller and drive it with tap(), which scrolls a row to the middle of the screen
 * before tapping it. Results are read back from the window's text snapshot, user defaults, the
 * shared Core, the haptic recorder, the environment's log lines and the PUT requests the loopback
 * database receives. The destructor dismisses whatever the main screen still presents, releases
 * the controllers, and lets pending transfers finish before the database goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/MailTransport.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/calibration/CalibrationReferenceViewController.h"
#include "vantelo/calibration/CalibrationStoryboard.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ReturnedToMainDelegate.h"
#include "vantelo/main/ShowOnboardingDelegate.h"
#include "vantelo/measure/Core.h"
#include "vantelo/main/Alerts.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/MotionService.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/services/Util.h"
#include "vantelo/settings/DiffuserDetectionViewController.h"
#include "vantelo/settings/DiffuserSelectionViewController.h"
#include "vantelo/settings/SettingsStoryboard.h"
#include "vantelo/settings/SelectWorkflowView.h"
#include "vantelo/settings/SettingsViewController.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Stands for the main screen: the settings tell it when they close and ask it to restart the
// walkthrough.
class MainScreenStandIn : public ui::ViewController, public ReturnedToMainDelegate, public ShowOnboardingDelegate {
public:
    // Only counts calls. Tests compare the count taken before closing with the count after, to
    // check that the settings told the main screen exactly once.
    void updateHoldState() override { ++holdStateUpdates; }
    void restartOnboarding() override {
        ++onboardingRestarts;
        // presentedViewController() is null once nothing is shown over this screen, so true means
        // the settings had already been dismissed when the walkthrough restart was asked for.
        settingsGoneAtRestart = !presentedViewController();
    }
    // Counters and the flag start at zero and false for each fixture, because each test builds a
    // new main screen.
    int holdStateUpdates = 0;
    int onboardingRestarts = 0;
    bool settingsGoneAtRestart = false;
};

// Stands for the screens other libraries register on the storyboards.
class StandInScreen : public ui::ViewController {};

// Registers a scene under the storyboard and identifier whose controller is an empty StandInScreen
// and whose view fills the main screen's bounds. A test can then tell from the presented
// controller's type alone that a row opened that scene.
void registerStandIn(const std::string& storyboard, const std::string& identifier) {
    ui::Storyboard::registerScene(
        storyboard, identifier, [] { return std::make_shared<StandInScreen>(); },
        [](ui::ViewController&) { return std::make_shared<ui::View>(ui::Screen::main().bounds()); });
}

// Plain substring test. An empty part always matches, since find of an empty string returns 0.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The settings opened by a main screen on a screen `GetParam()` points high: 599 is a short
// screen (full-screen presentations, no support icon), 600 is not.
class SettingsTest : public ::testing::TestWithParam<double> {
protected:
    SettingsTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerCalibrationStoryboard();
        registerSettingsStoryboard();
        registerGuidesStoryboard();
        NetworkService::setCameOnlineHandler({});  // no guide cache refresh in these tests
        registerStandIn("Settings", "LanguagePickerViewController");
        registerStandIn("Settings", "PlaceAccessoryViewController");
        registerStandIn("Diffuser", "DiffuserRequiredViewController");
        registerStandIn("Calibration", "CalibrationViewController");
        // 390 points wide and as high as the parameter, so isShort() and the screen the settings
        // lay out on always agree.
        ui::Screen::main().setBounds({0, 0, 390, height()});
        mail::MailTransport::setCurrent(transport);
        main = std::make_shared<MainScreenStandIn>();
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(main);
        window->makeKeyAndVisible();
        // Runs whatever making the window key left queued, so a test starts with nothing pending
        // from setup.
        env.drain();
    }
    // Dismisses one level at a time without animation, advancing the clock one step after each
    // dismissal so it completes, until the main screen presents nothing. The controllers are then
    // released before settleTransfers(), so uploads the test started still finish while the
    // database member is alive. Members declared earlier are destroyed after this body.
    ~SettingsTest() override {
        while (main->presentedViewController()) {
            main->dismiss(false);
            env.advanceBy(1);
        }
        settings.reset();
        window->setRootViewController(nullptr);
        main.reset();
        window.reset();
        settleTransfers();
    }

    // The screen height in points, taken from the test parameter: 599 or 600.
    double height() const { return GetParam(); }
    bool isShort() const { return height() < 600; }
    // The style a child screen is expected to end up with. For example, at 599 points this is
    // fullScreen, and at 600 it is pageSheet.
    ui::ModalPresentationStyle expectedStyle() const {
        return isShort() ? ui::ModalPresentationStyle::fullScreen : ui::ModalPresentationStyle::pageSheet;
    }

    // Instantiates a new controller on every call and replaces the previous pointer, so a test can
    // close and open the settings again. The delegates are set before presenting, and on short
    // screens the settings themselves are forced to full screen. Advancing one step lets the
    // presentation complete.
    void open() {
        settings = ui::Storyboard::named("Settings")->instantiate<SettingsViewController>("SettingsViewController");
        settings->mainViewDelegate = main;
        settings->onboardingDelegate = main;
        if (isShort()) settings->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
        main->present(settings, true);
        env.advanceBy(1);
    }
    // Scrolls the settings until `view` is in the middle of the screen, then taps it as a finger.
    void tap(const ui::View& view) {
        reveal(view);
        // The failure message carries the outlet name and the whole screen text. A failed ASSERT
        // here returns from tap only, and the calling test carries on.
        ASSERT_TRUE(window->tap(view)) << view.outletName() << "\n" << text();
        // Lets the tap's consequences, such as presentations and dismissals, run before the caller
        // checks them.
        env.advanceBy(1);
    }
    void reveal(const ui::View& view) {
        // Each tap and textAround goes through this search for the settings' scroll view by its
        // outlet name.
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(named(settings->view(), "settingsScrollView"));
        ASSERT_TRUE(scroll);
        // Resetting the offset first makes the converted position measured from the top of the
        // content, whatever an earlier scroll left behind.
        scroll->setContentOffset({0, 0});
        const double y = view.convert(view.bounds(), scroll.get()).midY();
        // The largest offset the content allows. It is zero when the content is no taller than the
        // scroll view, so such content never scrolls.
        const double maximum = std::max(0.0, scroll->contentSize().height - scroll->bounds().height());
        // Aims to put the view's centre in the middle of the visible area, clamped to the content.
        // For example, with content 1200 high, bounds 600 and midY 1000: 1000 − 300 = 700, clamped
        // to the maximum of 600. With midY 200: −100 is clamped to 0.
        scroll->setContentOffset({0, std::clamp(y - scroll->bounds().height() / 2, 0.0, maximum)});
    }
    // The screen as a person sees it, with `view` scrolled into sight.
    std::string textAround(const ui::View& view) {
        reveal(view);
        return text();
    }
    // A snapshot of the whole window, not just the settings, so whatever is presented over them
    // shows up too.
    std::string text() const { return ui::textSnapshot(*window); }
    // Depth-first search in pre-order that returns the first view, the start view included, whose
    // outlet name matches. It returns null when none does.
    static std::shared_ptr<ui::View> named(const std::shared_ptr<ui::View>& view, const std::string& name) {
        if (view->outletName() == name) return view;
        for (const auto& child : view->subviews()) {
            if (auto found = named(child, name)) return found;
        }
        return nullptr;
    }
    // Counts matching lines, not occurrences. A line that holds the part twice still counts once.
    std::size_t logCount(const std::string& part) const {
        std::size_t count = 0;
        for (const auto& line : env.logLines()) count += contains(line, part) ? 1 : 0;
        return count;
    }
    // Counts log lines holding the event marker followed by the name. Because this is a substring
    // test, "Settings dismissed" also counts the line that carries PARAMS after the name.
    std::size_t events(const std::string& event) const { return logCount("-> EVENT: " + event); }
    // These counts come from a shared recorder. Tests that compare counts take one before acting
    // and check the difference.
    static std::size_t impacts(ui::ImpactStyle style) { return ui::HapticRecorder::shared().impacts(style); }
    static std::size_t selections() { return ui::HapticRecorder::shared().count(ui::HapticKind::selection); }
    static std::string localized(const std::string& key) { return foundation::localized(key); }
    // Lets the uploads and page loads finish and runs their completions.
    void settleTransfers() {
        // Four rounds of waiting for the shared URL session to go idle, then draining the
        // environment so completions run. A transfer started from a completion therefore also
        // finishes, up to four levels deep.
        for (int round = 0; round < 4; ++round) {
            foundation::URLSession::shared().waitUntilIdle(10);
            env.drain();
        }
    }
    std::vector<std::string> uploadedSubjects() const {
        std::vector<std::string> subjects;
        // Every upload as received: two in the same second go to the same path.
        for (const auto& request : database.requests()) {
            if (request.method != "PUT") continue;
            // Parsing with exceptions disabled gives a discarded value on bad input, which is not
            // an object. Such a body is listed as "(not a record)", and an object without a
            // subject is listed as an empty string.
            const auto record = nlohmann::json::parse(request.body, nullptr, false);
            subjects.push_back(record.is_object() ? record.value("subject", "") : "(not a record)");
        }
        return subjects;
    }
    std::shared_ptr<mail::MailComposeViewController> composer() const {
        // Null when the settings present nothing or present something other than a mail composer,
        // so tests use it both to fetch the composer and to check that one is shown.
        return std::dynamic_pointer_cast<mail::MailComposeViewController>(settings->presentedViewController());
    }

    // Uploads and guide pages stay on this machine: nothing listens at the site's port.
    test::LoopbackDatabase database;
    // Members are initialised in declaration order, so the database exists and has its root before
    // this variable is set from it.
    test::ScopedEnvironmentVariable databaseRoot{"VANTELO_DATABASE_DEVICE_DATA_ROOT", database.root()};
    test::ScopedEnvironmentVariable siteRoot{"VANTELO_SITE_MAKER_ROOT", "http://127.0.0.1:9"};
    // Installed as the current transport in the constructor. Tests set available to choose whether
    // mail can be sent and read sent to see what went out.
    std::shared_ptr<mail::RecordingMailTransport> transport = std::make_shared<mail::RecordingMailTransport>();
    // Declared before the screens, so it outlives them during destruction.
    test::TestEnvironment env;
    std::shared_ptr<MainScreenStandIn> main;
    std::shared_ptr<ui::Window> window;
    // Set only by open(). Before the first open it is null, so the helpers that dereference it
    // need open() first.
    std::shared_ptr<SettingsViewController> settings;
};

// Runs every SettingsTest at 599 and 600 points. The name generator turns the parameter into
// suffixes such as "599pt", which are valid test-name characters.
INSTANTIATE_TEST_SUITE_P(ScreenHeights, SettingsTest, ::testing::Values(599.0, 600.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "pt"; });

TEST_P(SettingsTest, OpeningShowsTheTextsAndPausesMeasuring) {
    // Cleared first, so the check after open() shows that opening put measuring on hold.
    Core::shared().onHold = false;
    open();
    EXPECT_TRUE(Core::shared().onHold);
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled()) << "the device may sleep";
    EXPECT_EQ(events("Settings displayed"), 1u);
    const auto shown = text();
    // Snapshot lines read "kind outlet: text". For segments, the selected one is in brackets, so
    // this line expects lux selected when no unit has been stored.
    for (const std::string& line : {"label settingsHeadingLabel: " + localized("settings.settings.heading"),
                                    "label calibrationHeadingLabel: " + localized("generic.calibration"),
                                    "label workflowLabel: " + localized("settings.calibrate.button.label"),
                                    "segments illuminanceSwitch: " + localized("generic.foot_candle.short_text") + " | [" +
                                        localized("generic.lux.full_text") + "]",
                                    "label diffuserSelectionLabel: " + localized("generic.diffuser.paper")}) {
        EXPECT_TRUE(contains(shown, line)) << line << " in\n" << shown;
    }
    EXPECT_FALSE(contains(shown, "customCalibrationSwitch")) << "no calibration of the user's own";
    // The support icon is hidden exactly on the 599-point screen.
    EXPECT_EQ(settings->supportIconView->isHidden(), isShort());
    // "Need help?" follows the icon, and takes its place, aligned with the support button, where
    // the icon is hidden.
    EXPECT_EQ(settings->needHelpTextConstraint->constant(), isShort() ? -40 : 4);
    // Lays the view out so the frame read next reflects the constraint constant just checked.
    settings->view()->layoutIfNeeded();
    // On the 600-point screen the label starts at x 68, after the icon. On the short screen it
    // starts where the support button starts.
    EXPECT_EQ(settings->needHelpLabel->frame().minX(), isShort() ? settings->supportButton->frame().minX() : 68);
    // The version and support rows sit at the bottom, so they are scrolled into sight before
    // reading.
    const auto footer = textAround(*settings->versionLabel);
    EXPECT_TRUE(contains(footer, "label versionLabel: " +
                                     foundation::formatString(localized("settings.app_version.label"), {Util::appVersion()})))
        << footer;
    EXPECT_TRUE(contains(footer, "button supportButton: " + localized("settings.pro_support.button"))) << footer;
}

// The four advanced settings that are kept: each switch shows its stored value and writes it back
// with one selection haptic. The keys are meaningless texts; a swapped key is the fault caught.
TEST_P(SettingsTest, TheAdvancedSwitchesShowAndStoreTheirSettings) {
    // A pointer to the switch outlet paired with its key, so one loop reaches every switch and its
    // setting.
    struct Row {
        ui::Outlet<ui::Switch> SettingsViewController::*toggle;
        Key<bool> key;
    };
    const Row rows[] = {
        {&SettingsViewController::advancedReadingsSwitch, SettingsKey::advancedReadings},
        {&SettingsViewController::positionIndicationSwitch, SettingsKey::positionIndicator},
        {&SettingsViewController::latchingHoldModeSwitch, SettingsKey::latchingHoldMode},
        {&SettingsViewController::speechModeSwitch, SettingsKey::speechMode},
    };
    auto& defaults = foundation::UserDefaults::standard();
    for (const auto& stored : rows) {
        // Stores true for the current row only and false for the other three. For example, with
        // speechMode as stored, three keys are false and one is true, so any swapped key shows the
        // wrong switch on.
        for (const auto& other : rows) defaults.setBool(other.key, &other == &stored);
        open();
        const auto shown = textAround(*settings->proSettingsView);
        for (const auto& row : rows) {
            // ->* on the raw pointer picks this row's outlet from the current controller, which
            // open() replaced in this iteration.
            const auto& toggle = (settings.get()->*row.toggle);
            EXPECT_TRUE(contains(shown, "switch " + toggle.name() + ": " + (&row == &stored ? "on" : "off")))
                << toggle.name() << " with only " << stored.key.name << " stored\n" << shown;
        }
        for (const auto& row : rows) {
            const auto& toggle = (settings.get()->*row.toggle);
            // Read at tap time, because an earlier row's taps left every key as stored.
            const bool before = defaults.boolValue(row.key);
            const auto haptics = selections();
            tap(*toggle);
            EXPECT_EQ(defaults.boolValue(row.key), !before) << row.key.name;
            EXPECT_EQ(selections(), haptics + 1) << row.key.name;
            // A tap must touch only its own key. Every other key must still hold the pattern set
            // before open().
            for (const auto& other : rows) {
                if (&other != &row) {
                    EXPECT_EQ(defaults.boolValue(other.key), &other == &stored) << other.key.name;
                }
            }
            // This second tap also makes a haptic, but the next row takes a fresh count before its
            // own tap.
            tap(*toggle);  // back as stored, for the next rows
        }
        // Closed before the next iteration opens a new controller over the same main screen.
        settings->dismiss(false);
        env.advanceBy(1);
    }
}

TEST_P(SettingsTest, TheUnitSegmentStoresTheUnit) {
    auto& defaults = foundation::UserDefaults::standard();
    open();
    EXPECT_EQ(defaults.integer(SettingsKey::illuminanceUnit), 1) << "absent reads as lux and is stored";
    auto segments = settings->illuminanceSelect->illuminanceSwitch.get();
    // Selecting segment 0 stores 0, shown as foot-candles, and the snapshot then shows it in
    // brackets.
    segments->selectSegment(0);
    EXPECT_EQ(defaults.integer(SettingsKey::illuminanceUnit), 0);
    EXPECT_TRUE(contains(text(), "segments illuminanceSwitch: [" + localized("generic.foot_candle.short_text") + "]"));
    segments->selectSegment(1);
    EXPECT_EQ(defaults.integer(SettingsKey::illuminanceUnit), 1);
    // The recorder's total is two, one for each segment selected.
    EXPECT_EQ(selections(), 2u);
}

TEST_P(SettingsTest, StoredSettingsOfTheWrongTypeFallBackAndStayUntilChanged) {
    auto& defaults = foundation::UserDefaults::standard();
    // Every value has the wrong type or is out of range: a string where a bool is read, 7 where 0
    // or 1 is expected, and strings where a value text and a date are expected.
    defaults.setString(SettingsKey::advancedReadings, "maybe");
    defaults.setInteger(SettingsKey::illuminanceUnit, 7);
    defaults.setString(SettingsKey::lastCalibrationValue, "500 lux");
    defaults.setString(SettingsKey::lastCalibrationDate, "yesterday");
    // A factor other than 1 makes the calibration block show, so its fallbacks can be checked.
    Core::shared().setUserCalibrationFactor(0.9);
    open();
    EXPECT_TRUE(contains(textAround(*settings->proSettingsView), "switch advancedReadingsSwitch: off")) << text();
    EXPECT_EQ(settings->illuminanceSelect->illuminanceSwitch->selectedSegmentIndex(), 1) << "an unknown unit reads as lux";
    EXPECT_FALSE(settings->customCalibrationContainer->isHidden());
    // The date key holds a string, not a date, so there is nothing to pair with the value.
    EXPECT_TRUE(settings->lastCalibrationContainer->isHidden()) << "no date to show with the value";
    EXPECT_EQ(defaults.string(SettingsKey::advancedReadings), std::optional<std::string>("maybe")) << "kept until the user changes it";
}

TEST_P(SettingsTest, TheCalibrationBlockFollowsTheUserCalibration) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString(SettingsKey::lastCalibrationValue, "500 lux");
    // Value and date are stored in their proper types here, unlike in the test above.
    defaults.setDate(SettingsKey::lastCalibrationDate, foundation::Date{1000});
    open();
    EXPECT_FALSE(contains(text(), "500 lux")) << "factor 1: the block is hidden whatever is stored\n" << text();
    settings->dismiss(false);
    env.advanceBy(1);

    // The block shows only after this: a factor other than 1 with user calibration on.
    Core::shared().setUserCalibrationFactor(0.8);
    Core::shared().setUserCalibrationEnabled(true);
    open();
    auto shown = textAround(*settings->customCalibrationContainer);
    EXPECT_TRUE(contains(shown, "switch customCalibrationSwitch: on")) << shown;
    EXPECT_TRUE(contains(shown, "label lastCalibrationValueLabel: 500 lux")) << shown;
    // The date label shows the stored date through the same relative-date formatting the app uses.
    EXPECT_TRUE(contains(shown, "label lastCalibrationDateLabel: " + Util::relativeDateText(foundation::Date{1000}))) << shown;

    // Off: the factory calibration is used, the block keeps what it shows.
    tap(*settings->customCalibrationSwitch);
    EXPECT_FALSE(Core::shared().isUserCalibrationEnabled());
    // Switching off keeps the factor at 0.8, so switching on again can restore it.
    EXPECT_DOUBLE_EQ(Core::shared().userCalibrationFactor(), 0.8);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    ASSERT_TRUE(alert) << "the factory calibration is announced";
    // Takes the first action, whatever its title, to close the announcement.
    alert->tapAction(alert->actions().front()->title());
    env.advanceBy(1);
    shown = textAround(*settings->customCalibrationContainer);
    EXPECT_TRUE(contains(shown, "switch customCalibrationSwitch: off")) << shown;
    EXPECT_TRUE(contains(shown, "500 lux")) << shown;

    // Another diffuser ends the calibration: the block goes at once.
    Core::shared().setDiffuser(Diffuser::ACCESSORY);
    // Lets the diffuser change reach the open settings before the block is checked.
    env.drain();
    EXPECT_TRUE(settings->customCalibrationContainer->isHidden());
}

TEST_P(SettingsTest, AResetCalibrationDisappearsFromTheBlock) {
    Core::shared().setUserCalibrationFactor(1.3);
    open();
    EXPECT_FALSE(settings->customCalibrationContainer->isHidden());
    // The factor alone shows the block. Nothing is stored for the last value or date, so that part
    // stays hidden.
    EXPECT_TRUE(settings->lastCalibrationContainer->isHidden()) << "no stored value or date to show";
    Core::shared().setUserCalibrationFactor(1.0);
    // Setting the factor back is not enough. The test posts the change notification itself, and
    // the block must hide at once, with no clock step.
    foundation::NotificationCenter::defaultCenter().post(NotificationName::userCalibrationChanged);
    EXPECT_TRUE(settings->customCalibrationContainer->isHidden());
}

TEST_P(SettingsTest, TheDiffuserRowsFollowTheDiffuserInUse) {
    open();
    auto shown = textAround(*settings->diffuserWorkflowView);
    EXPECT_TRUE(contains(shown, "label diffuserSelectionLabel: " + localized("generic.diffuser.paper"))) << shown;
    // With the paper diffuser, the info button is disabled and its icon hidden, so the snapshot
    // leaves the button out.
    EXPECT_FALSE(settings->diffuserTypeInfoButton->isEnabled());
    EXPECT_TRUE(settings->diffuserTypeInfoIcon->isHidden());
    EXPECT_FALSE(contains(shown, localized("settings.accessory_placement_help.workflow"))) << shown;
    // The screen a person reads names what can be tapped: the information button only while it works.
    EXPECT_FALSE(contains(shown, "diffuserTypeInfoButton")) << shown;

    Core::shared().setDiffuser(Diffuser::ACCESSORY);  // as another screen would while settings are shown
    shown = textAround(*settings->diffuserWorkflowView);
    EXPECT_TRUE(contains(shown, "label diffuserSelectionLabel: " + localized("generic.diffuser.accessory"))) << shown;
    EXPECT_TRUE(settings->diffuserTypeInfoButton->isEnabled());
    EXPECT_FALSE(settings->diffuserTypeInfoIcon->isHidden());
    EXPECT_TRUE(contains(shown, "label workflowLabel: " + localized("settings.accessory_placement_help.workflow"))) << shown;
    EXPECT_TRUE(contains(shown, "button diffuserTypeInfoButton: (image icon-info)")) << shown;

    // The button opens a link through the application and presents nothing. The last opened URL
    // must name the usage page and the attachment fragment.
    tap(*settings->diffuserTypeInfoButton);
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_TRUE(contains(ui::Application::shared().openedURLs().back(), "/diffuser/usage/")) << ui::Application::shared().openedURLs().back();
    EXPECT_TRUE(contains(ui::Application::shared().openedURLs().back(), "#attachment"));
}

TEST_P(SettingsTest, TheDetectionSwitchAsksBeforeSwitchingOff) {
    open();
    EXPECT_TRUE(contains(textAround(*settings->diffuserDetectionSwitch), "switch diffuserDetectionSwitch: on"));

    // Cancelled: detection stays on and the switch shows it again.
    tap(*settings->diffuserDetectionSwitch);
    EXPECT_TRUE(Core::shared().isDiffuserDetectionEnabled()) << "nothing changes before the confirmation";
    auto detection = std::dynamic_pointer_cast<DiffuserDetectionViewController>(settings->presentedViewController());
    ASSERT_TRUE(detection);
    // Unlike the other children, on the taller screen this one keeps the automatic style rather
    // than pageSheet.
    EXPECT_EQ(detection->modalPresentationStyle(), isShort() ? ui::ModalPresentationStyle::fullScreen
                                                              : ui::ModalPresentationStyle::automatic);
    // The delegate is held weakly and must point back at the settings that presented it.
    EXPECT_TRUE(detection->delegate.lock() == settings);
    // Tapped through the window directly, because the button lies on the presented screen, not in
    // the settings' scroll view.
    ASSERT_TRUE(window->tap(*detection->cancelButton));
    env.advanceBy(1);
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_TRUE(Core::shared().isDiffuserDetectionEnabled());
    EXPECT_TRUE(contains(textAround(*settings->diffuserDetectionSwitch), "switch diffuserDetectionSwitch: on")) << text();
    // The danger icon has width 0 while detection is on. The confirmed path below expects 16.
    EXPECT_EQ(settings->dangerIconWidthConstraint->constant(), 0);

    // Confirmed: off, stored, and the camera counts as covered.
    tap(*settings->diffuserDetectionSwitch);
    detection = std::dynamic_pointer_cast<DiffuserDetectionViewController>(settings->presentedViewController());
    ASSERT_TRUE(detection);
    ASSERT_TRUE(window->tap(*detection->disableDetectionButton));
    env.advanceBy(1);
    // The confirmation alert is presented by the detection screen, not by the settings.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(detection->presentedViewController());
    ASSERT_TRUE(alert);
    // The message is two localised texts joined with nothing between them.
    EXPECT_EQ(alert->message(), localized("diffuser_detection.alert.text") + localized("diffuser_detection.upper_paragraph.addon"));
    // Confirming closes both the alert and the detection screen, which is why the settings then
    // present nothing.
    ASSERT_TRUE(alert->tapAction(localized("diffuser_detection.disable.button")));
    env.advanceBy(1);
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_FALSE(Core::shared().isDiffuserDetectionEnabled());
    EXPECT_TRUE(foundation::UserDefaults::standard().boolValue(SettingsKey::diffuserDetectionDisabled));
    // With detection off, the camera is treated as diffused: an optional that holds true.
    EXPECT_EQ(Core::shared().isDiffused, std::optional<bool>(true));
    EXPECT_TRUE(contains(textAround(*settings->diffuserDetectionSwitch), "switch diffuserDetectionSwitch: off")) << text();
    EXPECT_EQ(settings->dangerIconWidthConstraint->constant(), 16);
    // Exactly one state line is logged for the switch.
    EXPECT_EQ(logCount("-> STATE: Diffuser Detection: false"), 1u);

    // On again: at once, without a question.
    tap(*settings->diffuserDetectionSwitch);
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_TRUE(Core::shared().isDiffuserDetectionEnabled());
    EXPECT_FALSE(foundation::UserDefaults::standard().boolValue(SettingsKey::diffuserDetectionDisabled));
    EXPECT_EQ(settings->dangerIconWidthConstraint->constant(), 0);
}

TEST_P(SettingsTest, ADetectionSwitchTurnedWhileAnotherScreenOpensShowsTheEngineAgain) {
    open();
    tap(*settings->languageWorkflowView);  // the picker is on its way
    ASSERT_TRUE(settings->presentedViewController());
    // Sets the switch and calls its handler directly, without tap(), because the picker now covers
    // the settings.
    settings->diffuserDetectionSwitch->setOn(false);
    settings->diffuserDetectionSwitchChanged(*settings->diffuserDetectionSwitch);
    // Still the picker: the handler must not try to present the detection screen on top of it.
    EXPECT_TRUE(std::dynamic_pointer_cast<StandInScreen>(settings->presentedViewController())) << "no second screen";
    // The handler puts the switch back on, so the switch still matches detection.
    EXPECT_TRUE(settings->diffuserDetectionSwitch->isOn()) << "detection is still on";
    EXPECT_TRUE(Core::shared().isDiffuserDetectionEnabled());
}

TEST_P(SettingsTest, ClosingResumesMeasuringUnlessTheHoldIsLatched) {
    // Runs twice on the same fixture, first unlatched and then latched. Each pass closes the
    // settings before the next open().
    for (const bool latched : {false, true}) {
        AppState::setHoldLatched(latched);
        open();
        ASSERT_TRUE(Core::shared().onHold);
        const int updates = main->holdStateUpdates;
        // Found by outlet name, because the close button is not a member the test can reach.
        ASSERT_TRUE(window->tap(*named(settings->view(), "closeButton")));
        env.advanceBy(1);
        EXPECT_FALSE(main->presentedViewController());
        // Closing resumes measuring only when the hold is not latched. A latched hold stays on.
        EXPECT_EQ(Core::shared().onHold, latched);
        EXPECT_EQ(main->holdStateUpdates, updates + 1);
        // Events add up across both passes, so the latched pass sees 2. The dismissal is logged
        // whether or not the hold is latched.
        EXPECT_EQ(events("Settings dismissed"), latched ? 2u : 1u);
    }
}

TEST_P(SettingsTest, AFullScreenChildIsNoClosing) {
    open();
    tap(*settings->languageWorkflowView);
    auto picker = settings->presentedViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<StandInScreen>(picker));
    // The picker follows the screen height: full screen on 599 points, page sheet on 600.
    EXPECT_EQ(picker->effectivePresentationStyle(), expectedStyle());
    EXPECT_TRUE(Core::shared().onHold);
    EXPECT_EQ(main->holdStateUpdates, 0);
    EXPECT_EQ(events("Settings dismissed"), 0u) << "covered, not dismissed";
    // After the picker goes, the settings are shown again. Measuring must still be on hold and the
    // main screen still not told.
    picker->dismiss(true);
    env.advanceBy(1);
    EXPECT_TRUE(Core::shared().onHold);
    EXPECT_EQ(main->holdStateUpdates, 0);
}

TEST_P(SettingsTest, TheTouchLockClearsTheLatchAndCloses) {
    AppState::setHoldLatched(true);
    int posted = 0;
    // The returned observation is kept in a local so the observer stays registered for the whole
    // test. posted counts each posting.
    auto observation = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::touchesDisabled, [&posted](const foundation::Notification&) { ++posted; });
    open();
    tap(*settings->disableTouchesSwitch);
    EXPECT_TRUE(TouchControlService::shared().isTouchesDisabled());
    EXPECT_FALSE(AppState::isHoldLatched());
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(main->presentedViewController());
    // With the latch cleared first, closing takes the unlatched path and resumes measuring.
    EXPECT_FALSE(Core::shared().onHold) << "the latch was cleared, so measuring resumes";
    EXPECT_EQ(main->holdStateUpdates, 1);
    // The dismissal line lists the enabled advanced setting. On failure, the last log line is
    // printed.
    EXPECT_EQ(logCount("Settings dismissed | PARAMS: [\"Enabled Pro Settings\": [\"Disable Touches\"]]"), 1u)
        << env.logLines().back();
    // The service is shared, so touches are enabled again before the test ends.
    TouchControlService::shared().setTouchesDisabled(false);
}

TEST_P(SettingsTest, LatchingHoldSwitchedOffReleasesALatchedHold) {
    // Latching mode is stored as on and the hold latched before opening, so the switch starts on
    // and its tap turns it off.
    foundation::UserDefaults::standard().setBool(SettingsKey::latchingHoldMode, true);
    AppState::setHoldLatched(true);
    open();
    tap(*settings->latchingHoldModeSwitch);
    EXPECT_FALSE(foundation::UserDefaults::standard().boolValue(SettingsKey::latchingHoldMode));
    EXPECT_FALSE(AppState::isHoldLatched());
    // Closes through the controller's own method, without the close button.
    settings->dismissMe();
    env.advanceBy(1);
    EXPECT_FALSE(Core::shared().onHold);
}

TEST_P(SettingsTest, ThePositionIndicatorStartsAndStopsDeviceMotion) {
    auto& motion = MotionService::shared();
    // Set to 1 first, so the check for 70 shows that switching the indicator on set it.
    motion.rangeMultiplier = 1;
    open();
    tap(*settings->positionIndicationSwitch);
    // Motion is active after the tap only where the device offers it. Where it doesn't, both sides
    // are false.
    EXPECT_EQ(motion.motionManager.isDeviceMotionActive(), motion.motionManager.isDeviceMotionAvailable());
    if (motion.motionManager.isDeviceMotionAvailable()) {
        EXPECT_EQ(motion.rangeMultiplier, 70);
    }
    tap(*settings->positionIndicationSwitch);
    EXPECT_FALSE(motion.motionManager.isDeviceMotionActive());
}

TEST_P(SettingsTest, TheRowsDoWhatTheySay) {
    open();
    // Taken before the four rows below, each of which adds one light impact.
    const auto light = impacts(ui::ImpactStyle::light);

    tap(*settings->calibrateWorkflowView);
    auto reference = std::dynamic_pointer_cast<CalibrationReferenceViewController>(settings->presentedViewController());
    ASSERT_TRUE(reference) << text();
    EXPECT_EQ(reference->effectivePresentationStyle(), expectedStyle());
    // Dismisses one level at a time until the settings present nothing, so the next row is tapped
    // on an uncovered screen.
    while (settings->presentedViewController()) {
        settings->dismiss(true);
        env.advanceBy(1);
    }

    tap(*settings->websiteWorkflowView);
    EXPECT_EQ(events("Visit Blog pressed"), 1u);
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    // The blog link carries these source, medium and campaign parameters.
    EXPECT_TRUE(contains(ui::Application::shared().openedURLs().back(), "/blog/?utm_source=vantelo&utm_medium=ios&utm_campaign=settings-button"))
        << ui::Application::shared().openedURLs().back();

    tap(*settings->feedbackWorkflowView);
    EXPECT_EQ(events("Feedback pressed"), 1u);
    ASSERT_TRUE(composer());
    // Cancelled, so no mail is sent and the composer closes.
    composer()->cancel();
    env.advanceBy(1);

    tap(*settings->referAFriendWorkflowView);
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::ActivityViewController>(settings->presentedViewController()));
    settings->dismiss(true);
    env.advanceBy(1);

    EXPECT_EQ(impacts(ui::ImpactStyle::light), light + 4) << "one per row tapped";

    // The walkthrough restarts once the settings are gone.
    tap(*settings->onboardingWorkflowView);
    EXPECT_EQ(events("Show Onboarding pressed"), 1u);
    EXPECT_FALSE(main->presentedViewController());
    EXPECT_EQ(main->onboardingRestarts, 1);
    // The flag set when the restart arrived shows the settings were already gone by then.
    EXPECT_TRUE(main->settingsGoneAtRestart);
}

TEST_P(SettingsTest, ThePlacementRowLosesItsBadgeAtOnce) {
    // The placement row is used with the accessory diffuser, so that diffuser is set before
    // opening.
    Core::shared().setDiffuser(Diffuser::ACCESSORY);
    open();
    auto row = settings->accessoryPlacementHelpWorkflow;
    ASSERT_TRUE(row);
    // sprinkles is the row's badge. It shows until the row is tapped.
    EXPECT_FALSE(row->sprinkles->isHidden()) << "not seen yet";
    tap(*settings->accessoryPlacementHelpWorkflowView);
    auto placement = settings->presentedViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<StandInScreen>(placement));
    // Full screen on both heights, unlike the other children, which follow expectedStyle().
    EXPECT_EQ(placement->effectivePresentationStyle(), ui::ModalPresentationStyle::fullScreen) << "always";
    EXPECT_TRUE(row->sprinkles->isHidden());
    // The row hides its badge but stores nothing. The key stays false because the screen it opened
    // is an empty one.
    EXPECT_FALSE(foundation::UserDefaults::standard().boolValue(SettingsKey::accessoryPlacementHelpSeen))
        << "the placement screen records it, not the row";
}

// Each help button opens the advanced settings' guide at its own setting; the main screen is not
// told, so closing the guide leaves the settings open and measuring paused.
TEST_P(SettingsTest, TheHelpButtonsOpenTheGuideAtTheirSetting) {
    // Each help button's outlet name paired with the anchor its guide must open at.
    const std::pair<const char*, GuideHash> buttons[] = {
        {"advancedReadingsGuideButton", GuideHash::ADVANCED_READINGS},
        {"positionIndicationGuideButton", GuideHash::POSITION_INDICATION},
        {"disableTouchesGuideButton", GuideHash::DISABLE_TOUCHES},
        {"latchingHoldGuideButton", GuideHash::LATCHING_HOLD},
        {"speechModeGuideButton", GuideHash::SPEECH_MODE},
    };
    open();
    for (const auto& [button, anchor] : buttons) {
        // Adds the button's name to any failure inside this pass.
        SCOPED_TRACE(button);
        tap(*named(settings->view(), button));
        auto guide = std::dynamic_pointer_cast<ModalWebviewViewController>(settings->presentedViewController());
        ASSERT_TRUE(guide);
        EXPECT_EQ(guide->initialGuide, std::optional<Guide>(Guide::PRO_SETTINGS));
        EXPECT_EQ(guide->guideHash, std::optional<GuideHash>(anchor));
        // The guide is not given the main screen as its delegate, so closing it cannot tell the
        // main screen anything.
        EXPECT_TRUE(guide->mainViewDelegate.expired());
        EXPECT_EQ(guide->effectivePresentationStyle(), expectedStyle());
        const auto page = guide->webView->url().value_or("");
        // The loaded page must hold the localised guide path and the localised anchor as its
        // fragment.
        EXPECT_TRUE(contains(page, "/guides/" + vantelo::localized(Guide::PRO_SETTINGS) + "/")) << page;
        EXPECT_TRUE(contains(page, "#" + vantelo::localized(anchor))) << page;

        // The guide's own close button, found by outlet name in the guide's view.
        ASSERT_TRUE(window->tap(*named(guide->view(), "closeButton")));
        env.advanceBy(1);
        EXPECT_EQ(settings->presentedViewController(), nullptr);
        // Closing the guide must leave the settings as the screen over the main screen.
        EXPECT_EQ(main->presentedViewController(), settings);
        EXPECT_TRUE(Core::shared().onHold);
        EXPECT_EQ(main->holdStateUpdates, 0);
    }
}

// The support sheet: the FAQ page in the browser, or a mail to support about the settings with the
// diagnostic footer; the diagnostic record goes out with the mail's subject.
TEST_P(SettingsTest, TheSupportButtonOffersTheFaqOrAMailAboutTheSettings) {
    open();
    tap(*settings->supportButton);
    auto sheet = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    ASSERT_TRUE(sheet) << text();
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertController::Style::actionSheet);
    EXPECT_EQ(sheet->title(), std::optional<std::string>(localized("settings.pro_support.button")));
    std::vector<std::string> actions;
    for (const auto& action : sheet->actions()) actions.push_back(action->title());
    // Exactly these three actions, in this order: FAQ, contact, cancel.
    EXPECT_EQ(actions, (std::vector<std::string>{localized("settings.pro_support.action_sheet.faq.button"),
                                                 localized("settings.pro_support.action_sheet.contact.button"),
                                                 localized("generic.cancel.button")}));
    EXPECT_EQ(events("Support Button pressed"), 1u);

    // tapAction returns false when no action has that title, so the ASSERT also checks that the
    // title exists.
    ASSERT_TRUE(sheet->tapAction(localized("settings.pro_support.action_sheet.faq.button")));
    env.advanceBy(1);
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_TRUE(contains(ui::Application::shared().openedURLs().back(), "/faq/")) << ui::Application::shared().openedURLs().back();
    // The sheet closes once the FAQ link opens.
    EXPECT_EQ(settings->presentedViewController(), nullptr);

    tap(*settings->supportButton);
    sheet = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction(localized("settings.pro_support.action_sheet.contact.button")));
    env.advanceBy(1);
    auto mail = composer();
    ASSERT_TRUE(mail) << text();
    // The subject is built from the settings heading, so support mail states which screen it came
    // from.
    const auto subject = Alerts::supportSubject(localized("settings.settings.heading"));
    // One recipient, the support address, with the subject and the diagnostic footer as the whole
    // body.
    EXPECT_EQ(mail->mail(), (mail::Mail{{Configuration::shared().supportEmailAddress()}, subject, Util::supportFooter(true), true}));
    mail->send();
    env.advanceBy(1);
    // The recording transport received exactly one mail.
    EXPECT_EQ(transport->sent.size(), 1u);
    EXPECT_EQ(settings->presentedViewController(), nullptr) << "the composer closes, the settings stay";
    EXPECT_EQ(main->presentedViewController(), settings);
    settleTransfers();
    const auto uploaded = uploadedSubjects();  // the FAQ page's visit is recorded as well
    // Other uploads may be present. Exactly one must carry the mail's subject.
    EXPECT_EQ(std::count(uploaded.begin(), uploaded.end(), subject), 1) << ::testing::PrintToString(uploaded);
}

TEST_P(SettingsTest, EnglishHasNoTranslationRow) {
    open();
    // No row object is made for English, and the reserved view is hidden, so its title never
    // appears near the feedback row.
    EXPECT_FALSE(settings->translationImprovementWorkflow);
    EXPECT_TRUE(settings->translationImprovementWorkflowView->isHidden());
    EXPECT_FALSE(contains(textAround(*settings->feedbackWorkflowView), localized("settings.translation_improvement.button.label")));
}

TEST_P(SettingsTest, TheSettingsAreReleasedOnceClosed) {
    open();
    // The tap presents the detection screen, whose weak delegate refers to the settings.
    tap(*settings->diffuserDetectionSwitch);  // a child holding the settings as its delegate
    // Taken before any closing, to see whether anything keeps the controller alive after the
    // fixture lets go of it.
    std::weak_ptr<SettingsViewController> weak = settings;
    settings->presentedViewController()->dismiss(true);
    env.advanceBy(1);
    settings->dismissMe();
    env.advanceBy(1);
    // The fixture's pointer was the last strong reference it held. The drain lets queued work that
    // may capture the controller run first.
    settings.reset();
    env.drain();
    EXPECT_TRUE(weak.expired());
}

// A language of its own, set before the locale service is first used.
class GermanSettingsTest : public SettingsTest {};

// Only the 600-point height, with the same name suffix as above.
INSTANTIATE_TEST_SUITE_P(ScreenHeights, GermanSettingsTest, ::testing::Values(600.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "pt"; });

TEST_P(GermanSettingsTest, OtherLanguagesHaveTheTranslationRow) {
    // AppleLanguages is set to German before open(), so the settings are built in that language.
    foundation::UserDefaults::standard().setStringArray(SettingsKey::appleLanguages, {"de"});
    open();
    // In German the row exists and its view is shown, unlike in EnglishHasNoTranslationRow.
    ASSERT_TRUE(settings->translationImprovementWorkflow);
    EXPECT_FALSE(settings->translationImprovementWorkflowView->isHidden());
    tap(*settings->translationImprovementWorkflowView);
    EXPECT_EQ(events("Translation Improvement pressed"), 1u);
}

// Every row shows its title and its own picture from the resources, by the names the rows use.
TEST_P(GermanSettingsTest, EachRowShowsItsTitleAndIcon) {
    // A pointer to the row object's member, so one loop reaches each row's label and icon.
    struct Row {
        std::shared_ptr<SelectWorkflowView> SettingsViewController::*row;
        const char* title;
        const char* icon;
    };
    const Row rows[] = {
        {&SettingsViewController::calibrationWorkflow, "settings.calibrate.button.label", "Calibration"},
        {&SettingsViewController::accessoryPlacementHelpWorkflow, "settings.accessory_placement_help.workflow",
         "accessory-placement-help"},
        {&SettingsViewController::onboardingWorkflow, "settings.watch_intro_again.button.label", "Introduction"},
        {&SettingsViewController::websiteWorkflow, "settings.visit_blog.button.label", "Website"},
        {&SettingsViewController::translationImprovementWorkflow, "settings.translation_improvement.button.label",
         "icon-language-improvement"},
        {&SettingsViewController::feedbackWorkflow, "settings.feedback.button.label", "Suggestion"},
        {&SettingsViewController::referAFriendWorkflow, "settings.tell_a_friend.button.label", "Refer"},
    };
    foundation::UserDefaults::standard().setStringArray(SettingsKey::appleLanguages, {"de"});
    open();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.icon);
        // Null for a row the controller did not make. The ASSERT stops the pass before the label
        // is read.
        const auto& made = settings.get()->*row.row;
        ASSERT_TRUE(made);
        EXPECT_EQ(made->workflowLabel->text(), std::optional<std::string>(localized(row.title)));
        // The image must be present, and its name must equal the resource name the row uses.
        const auto& icon = made->workflowIcon->image();
        ASSERT_TRUE(icon) << "no picture named " << row.icon << " in the resources";
        EXPECT_EQ(icon->name(), row.icon);
    }
}

// The two mail rows: each writes to its own mailbox with its own subject and body, in the app's
// language; without mail the no-mail alert appears and the diagnostic record still goes out.
TEST_P(GermanSettingsTest, TheMailRowsWriteToTheirMailboxes) {
    // name labels the pass. mailAvailable sets whether the transport can send for that row.
    struct Row {
        const char* name;
        ui::Outlet<ui::View> SettingsViewController::*row;
        std::string recipient, subject, body;
        bool mailAvailable;
    };
    foundation::UserDefaults::standard().setStringArray(SettingsKey::appleLanguages, {"de"});
    const auto& configuration = Configuration::shared();
    const std::string translationSubject = localized("generic.translation_improvement_email.subject");
    // The subject's format string is filled with "iOS".
    const std::string feedbackSubject = foundation::formatString(localized("generic.feedback_email.subject"), {std::string("iOS")});
    const Row rows[] = {
        {"translation", &SettingsViewController::translationImprovementWorkflowView, configuration.translationEmailAddress(),
         translationSubject, localized("generic.translation_improvement_email.body"), true},
        {"feedback", &SettingsViewController::feedbackWorkflowView, configuration.feedbackEmailAddress(), feedbackSubject,
         localized("generic.support_feedback_email.body"), true},
        {"feedback without mail", &SettingsViewController::feedbackWorkflowView, configuration.feedbackEmailAddress(),
         feedbackSubject, "", false},
    };
    // localized returns the key itself when the table lacks it, so this shows the German table
    // holds the subject.
    ASSERT_NE(localized("generic.feedback_email.subject"), "generic.feedback_email.subject") << "German table has the key";
    EXPECT_TRUE(contains(feedbackSubject, "iOS")) << feedbackSubject;
    open();
    std::vector<std::string> subjects;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the tap, because the row decides between the composer and the no-mail alert
        // when tapped.
        transport->available = row.mailAvailable;
        tap(*(settings.get()->*row.row));
        // Recorded for every row, the no-mail one included, because a record goes out either way.
        subjects.push_back(row.subject);
        if (row.mailAvailable) {
            auto mail = composer();
            ASSERT_TRUE(mail) << text();
            // The body is the row's own text followed by the diagnostic footer.
            EXPECT_EQ(mail->mail(), (mail::Mail{{row.recipient}, row.subject, row.body + Util::supportFooter(true), true}));
            mail->cancel();
        } else {
            auto alert = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
            ASSERT_TRUE(alert) << text();
            EXPECT_EQ(alert->title(), std::optional<std::string>(localized("alert.no_email.title")));
            EXPECT_TRUE(contains(alert->message().value_or(""), row.recipient)) << alert->message().value_or("");
            // OK closes the alert, so the settings again present nothing after the clock step.
            ASSERT_TRUE(alert->tapAction(localized("ios.generic.ok.button")));
        }
        env.advanceBy(1);
        EXPECT_EQ(settings->presentedViewController(), nullptr);
    }
    EXPECT_EQ(events("Translation Improvement pressed"), 1u);
    // The feedback row was tapped twice, once with mail and once without.
    EXPECT_EQ(events("Feedback pressed"), 2u);
    // Both composers were cancelled and the third tap had no mail, so nothing went out.
    EXPECT_TRUE(transport->sent.empty());
    settleTransfers();
    auto uploaded = uploadedSubjects();
    // Both lists are sorted, so only which subjects were uploaded is compared, not the order they
    // arrived in. That makes one translation upload and two feedback uploads.
    std::sort(uploaded.begin(), uploaded.end());
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(uploaded, subjects);
}

}  // namespace
}  // namespace vantelo
