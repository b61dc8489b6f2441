// Start-up and life cycle of the application: the order of the start-up, the migration of old
// settings, the counters, the background report and the volume observation on each activation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/analytics/ProductAnalytics.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/app/AppDelegate.h"
#include "vantelo/app/TestCore.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/Util.h"

namespace vantelo {
namespace {

using foundation::PropertyValue;
using Steps = std::vector<std::string>;

// Notes every step of the start-up as it begins, then runs it.
class RecordingAppDelegate : public AppDelegate {
public:
    // Each name is appended before the base step runs, so the list gives the order in which the
    // steps begin. It is compared whole against the expected list.
    Steps steps;

    // Every override only records a name and then forwards to the AppDelegate implementation. The
    // behaviour under test stays that of the real delegate; only the bookkeeping is added.
    void migrateUserDefaults() override { run("migrate", [this] { AppDelegate::migrateUserDefaults(); }); }

protected:
    void configureAnalytics() override { run("configure analytics", [this] { AppDelegate::configureAnalytics(); }); }
    void storeFirstInstalledVersion() override {
        run("first installed version", [this] { AppDelegate::storeFirstInstalledVersion(); });
    }
    void connectAnalyticsService() override {
        run("connect analytics", [this] { AppDelegate::connectAnalyticsService(); });
    }
    void readDeviceCalibration() override {
        run("device calibration", [this] { AppDelegate::readDeviceCalibration(); });
    }
    void startNetworkService() override { run("network", [this] { AppDelegate::startNetworkService(); }); }
    void countAppOpen() override { run("count app open", [this] { AppDelegate::countAppOpen(); }); }
    void countOpenSinceOnboarding() override {
        run("count since onboarding", [this] { AppDelegate::countOpenSinceOnboarding(); });
    }
    void keepScreenAwake() override { run("screen awake", [this] { AppDelegate::keepScreenAwake(); }); }
    void enterScreenshotModeIfLaunchedForIt() override {
        run("screenshot mode?", [this] { AppDelegate::enterScreenshotModeIfLaunchedForIt(); });
    }

private:
    // The step is taken as a callable so each override can forward to its own base method. The
    // name is pushed before the call, so a step that throws still shows up in steps.
    template <typename Step>
    void run(const char* name, Step step) {
        steps.emplace_back(name);
        step();
    }
};

// gtest builds a new fixture, and with it a new env, for every test. launch() and
// storedWithoutCounters() both work through that env.
class AppDelegateTest : public ::testing::Test {
protected:
    foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    // Launches as the platform's entry point does; gives the delegate.
    std::shared_ptr<RecordingAppDelegate> launch() {
        // The factory hands the platform this same delegate, so the test keeps a pointer to it and
        // can read its steps. env is drained before returning, so the checks that follow come
        // after the launch has run.
        auto delegate = std::make_shared<RecordingAppDelegate>();
        ui::launchApplication([delegate] { return delegate; });
        env.drain();
        return delegate;
    }

    // The settings as stored on disk, without what every launch changes.
    foundation::PropertyDictionary storedWithoutCounters() {
        auto stored = env.storedSettings();
        // appOpenCount rises on every launch. Removing it lets two snapshots taken around a launch
        // compare equal when nothing else changed.
        stored.erase("appOpenCount");
        return stored;
    }

    test::TestEnvironment env;
};

TEST_F(AppDelegateTest, StartUpRunsItsStepsInOrderAndScreenshotModeLast) {
    // The same list holds for both passes: the screenshot argument changes what the last step
    // does, not which steps run or their order.
    const Steps usual = {"migrate",       "configure analytics", "first installed version", "connect analytics",
                         "device calibration", "network",        "count app open",          "count since onboarding",
                         "screen awake",  "screenshot mode?"};
    for (const bool screenshots : {false, true}) {
        SCOPED_TRACE(screenshots ? "automated-screenshots" : "plain launch");
        env.relaunch();
        foundation::ProcessInfo::processInfo().setArguments(
            screenshots ? std::vector<std::string>{"vantelo", "automated-screenshots"} : std::vector<std::string>{"vantelo"});
        auto delegate = launch();
        EXPECT_EQ(delegate->steps, usual);

        // What the steps did.
        const auto analytics = AnalyticsService::sharedPointer();
        // The analytics wiring is checked on the shared services. On the screenshot pass Core is
        // the exception, because its engine is replaced after the wiring.
        EXPECT_EQ(CameraService::shared().analyticsService, analytics);
        EXPECT_EQ(Core::shared().analyticsService == analytics, !screenshots)
            << "screenshot mode's engine is made after the wiring";
        EXPECT_EQ(DeviceCalibrationService::shared().analyticsService, analytics);
        EXPECT_EQ(DeviceCalibrationService::shared().deviceService, DeviceService::sharedPointer());
        EXPECT_TRUE(DeviceCalibrationService::shared().deviceCalibration.has_value());
        EXPECT_TRUE(env.logged("Initializing Network Service... are we connected? false"));
        EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
        // The replacement engine is a TestCore, so this dynamic_cast succeeds only on the
        // screenshot pass.
        EXPECT_EQ(dynamic_cast<TestCore*>(&Core::shared()) != nullptr, screenshots);
        EXPECT_EQ(defaults().integer("appOpenCount"), screenshots ? 7 : 1) << "screenshot mode presets the count";
        EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::active);
    }
}

TEST_F(AppDelegateTest, UnknownLaunchArgumentsChangeNothing) {
    // Only an argument spelled exactly automated-screenshots counts. A dashed, upper-case or
    // flag-style variant leaves the normal Core in place and the open count at 1.
    foundation::ProcessInfo::processInfo().setArguments({"vantelo", "--automated-screenshots", "-NSDoubleLocalizedStrings",
                                                         "YES", "AUTOMATED-SCREENSHOTS"});
    launch();
    EXPECT_EQ(dynamic_cast<TestCore*>(&Core::shared()), nullptr);
    EXPECT_EQ(defaults().integer("appOpenCount"), 1);
}

TEST_F(AppDelegateTest, FirstLaunchStoresTheVersionCountsOnceAndKeepsTheScreenAwake) {
    // didFinishLaunching is called directly rather than through launch(), so neither
    // RecordingAppDelegate nor the platform entry point is involved. It must return true.
    AppDelegate delegate;
    EXPECT_TRUE(delegate.didFinishLaunching());

    const auto stored = env.storedSettings();
    // ASSERT comes before at(), because at() throws on a missing key.
    ASSERT_TRUE(stored.count("appOpenCount"));
    EXPECT_EQ(stored.at("appOpenCount"), PropertyValue(std::int64_t{1}));
    ASSERT_TRUE(stored.count("QZvgiCtQuf"));
    EXPECT_EQ(stored.at("QZvgiCtQuf"), PropertyValue(Util::appVersion()));
    EXPECT_FALSE(stored.count("openCountSinceOnboarding")) << "the walkthrough was not seen";
    // With empty settings none of the old keys is read back and none of the keys the migration
    // writes appears, so migration on a first launch writes nothing.
    for (const char* old : {"lastGuidesViewedAppVersion", "currentCalibrationFactor2", "lastCalibrationFactor2",
                            "hasSeenGuides", "userCalibrationEnabled"}) {
        EXPECT_FALSE(stored.count(old)) << old << ": nothing to migrate, nothing written";
    }
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
}

TEST_F(AppDelegateTest, FirstInstalledVersionIsNeverOverwritten) {
    {
        test::ScopedEnvironmentVariable version("VANTELO_APP_VERSION", "2.0.0");
        launch();
        EXPECT_EQ(defaults().integer("appOpenCount"), 1);
    }
    env.relaunch();
    test::ScopedEnvironmentVariable version("VANTELO_APP_VERSION", "2.1.0");
    launch();
    EXPECT_EQ(defaults().string("QZvgiCtQuf"), "2.0.0");
    EXPECT_EQ(defaults().integer("appOpenCount"), 2);
}

TEST_F(AppDelegateTest, AVersionThatIsNotUtf8IsRefusedAndTheNextStartKeepsEverySetting) {
    // Stored as given, the first made the whole settings file unreadable at the next start, and
    // the second was saved cut short to "1.0".
    for (const std::string given : {"1.0\xC0\x80", "1.0\xFF"}) {
        SCOPED_TRACE(::testing::PrintToString(given));
        // The settings file is deleted first, so each given string starts from no stored settings
        // at all.
        std::filesystem::remove(env.settingsFile());
        env.relaunch();
        // These two unrelated settings are written before the launch and must survive the
        // relaunch. Their survival shows the file is still readable.
        defaults().setBool("hasAcceptedTerms", true);
        defaults().setInteger("illuminanceUnit", 0);
        std::string version;
        {
            test::ScopedEnvironmentVariable variable("VANTELO_APP_VERSION", given);
            launch();
            version = Util::appVersion();
            // The refused value is reported as one configuration problem that names the variable.
            // appVersion() then returns something other than the given bytes, and that is what
            // gets stored.
            ASSERT_EQ(Configuration::shared().problems().size(), 1u);
            EXPECT_NE(Configuration::shared().problems()[0].find("VANTELO_APP_VERSION"), std::string::npos);
        }
        EXPECT_NE(version, given);
        EXPECT_EQ(defaults().string("QZvgiCtQuf"), version);

        env.relaunch();
        // The failure message dereferences loadError() only when the check fails, that is when it
        // holds a value, because gtest evaluates the streamed message only on failure.
        EXPECT_FALSE(defaults().loadError()) << *defaults().loadError();
        EXPECT_TRUE(defaults().boolValue("hasAcceptedTerms"));
        EXPECT_EQ(defaults().integer("illuminanceUnit"), 0);
        EXPECT_EQ(defaults().string("QZvgiCtQuf"), version);
    }
}

TEST_F(AppDelegateTest, OpensSinceOnboardingAreCountedOnceTheWalkthroughWasSeen) {
    defaults().setBool("hasViewedWalkthrough", true);
    // Once hasViewedWalkthrough is true, each launch adds one to openCountSinceOnboarding.
    // relaunch between launches makes each iteration a new start.
    for (std::int64_t expected : {1, 2, 3}) {
        launch();
        EXPECT_EQ(defaults().integer("openCountSinceOnboarding"), expected);
        env.relaunch();
    }
}

// One row per migration input: the two old keys as written before the launch (none means not
// written), then what the engine and those keys hold afterwards.
struct MigrationCase {
    const char* name;
    std::optional<double> switchValue;  // "currentCalibrationFactor2"
    std::optional<double> factorValue;  // "lastCalibrationFactor2"
    bool enabled;                       // the engine's calibration switch afterwards
    double factor;                      // the engine's factor afterwards
    std::optional<double> switchAfter;  // the old keys afterwards (none: absent)
    std::optional<double> factorAfter;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const MigrationCase& c, std::ostream* out) { *out << c.name; }

class CalibrationMigrationTest : public AppDelegateTest, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(CalibrationMigrationTest, OldCalibrationBecomesTheEnginesOnceAndOnlyOnce) {
    const auto& c = GetParam();
    // Only the keys present in the case are written, so an absent key stays distinct from one
    // stored as zero.
    if (c.switchValue) defaults().setDouble("currentCalibrationFactor2", *c.switchValue);
    if (c.factorValue) defaults().setDouble("lastCalibrationFactor2", *c.factorValue);
    launch();

    EXPECT_EQ(Core::shared().isUserCalibrationEnabled(), c.enabled);
    EXPECT_EQ(Core::shared().userCalibrationFactor(), c.factor);
    // object() is checked first, so an absent key comes back as nullopt rather than as whatever
    // doubleValue gives for it.
    const auto read = [this](const char* key) -> std::optional<double> {
        if (!defaults().object(key)) return std::nullopt;
        return defaults().doubleValue(key);
    };
    EXPECT_EQ(read("currentCalibrationFactor2"), c.switchAfter);
    EXPECT_EQ(read("lastCalibrationFactor2"), c.factorAfter);

    // The engine's own settings hold the result from now on.
    env.relaunch();
    // After the relaunch the result is read from userCalibrationEnabled and from the engine, not
    // from the old keys.
    EXPECT_EQ(defaults().boolValue("userCalibrationEnabled"), c.enabled);
    EXPECT_EQ(Core::shared().userCalibrationFactor(), c.factor);

    // A second launch changes nothing.
    const auto before = storedWithoutCounters();
    launch();
    EXPECT_EQ(storedWithoutCounters(), before);
    EXPECT_EQ(Core::shared().isUserCalibrationEnabled(), c.enabled);
    EXPECT_EQ(Core::shared().userCalibrationFactor(), c.factor);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The rows read like this. A positive switch other than 1 turns calibration on (1.25, 0.5). A
// switch of 1.0 leaves calibration off, keeps the factor 1.25 and stays 1.0 itself. A zero or
// negative switch turns nothing on. A missing, negative or infinite factor leaves the engine at
// 1.0. Every other old key that was present is left at 0.0. The last lambda names each test after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrationMigrationTest,
    ::testing::Values(
        MigrationCase{"CalibratedWithFactor", 1.25, 1.25, true, 1.25, 0.0, 0.0},
        MigrationCase{"SwitchAtOneMeansNoCalibration", 1.0, 1.25, false, 1.25, 1.0, 0.0},
        MigrationCase{"NothingStored", std::nullopt, std::nullopt, false, 1.0, std::nullopt, std::nullopt},
        MigrationCase{"ZerosAreLeftAlone", 0.0, 0.0, false, 1.0, 0.0, 0.0},
        MigrationCase{"SwitchWithoutFactor", 0.5, std::nullopt, true, 1.0, 0.0, std::nullopt},
        // A factor no measurement could use is dropped, but cleared like any other.
        MigrationCase{"NegativeValuesAreDropped", -2.0, -2.0, false, 1.0, 0.0, 0.0},
        MigrationCase{"InfiniteFactorIsDropped", 1.25, kInfinity, true, 1.0, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, GuidesSeenByAnOldVersionAreMarkedSeenOnce) {
    struct Case {
        std::optional<std::string> stored;
        std::optional<bool> hasSeenGuides;  // none: absent
    };
    // A non-empty old version marks hasSeenGuides true and is itself blanked to "". An empty one
    // stays "" and marks nothing. An absent one stays absent.
    const Case cases[] = {{"2.0", true}, {"", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        env.relaunch();
        // hasSeenGuides is removed on every round, so a value left by the previous case cannot
        // pass for this one.
        defaults().removeObject("hasSeenGuides");
        if (c.stored) {
            defaults().setString("lastGuidesViewedAppVersion", *c.stored);
        } else {
            defaults().removeObject("lastGuidesViewedAppVersion");
        }
        launch();
        EXPECT_EQ(defaults().string("lastGuidesViewedAppVersion"), c.stored ? std::optional<std::string>("") : std::nullopt);
        EXPECT_EQ(defaults().object("hasSeenGuides"),
                  c.hasSeenGuides ? std::optional<PropertyValue>(*c.hasSeenGuides) : std::nullopt);
    }
}

TEST_F(AppDelegateTest, MovingToTheBackgroundReportsTheScreenAndStampsTheVersion) {
    struct Case {
        std::int64_t pageIndex;
        const char* measurementType;
        std::optional<bool> isDiffused;
        // The property is either the text N/A or a bool, so it is held as a JSON value rather than
        // a bool.
        nlohmann::ordered_json hasDiffuser;
        std::optional<bool> cameraAccess;
        bool hasCameraPermissions;
    };
    // Page indexes 0 to 3 give PPFD, DLI, ILLUMINANCE and CCT. An unset isDiffused reports N/A. An
    // unset camera access reports no permission.
    const Case cases[] = {
        {0, "PPFD", std::nullopt, "N/A", std::nullopt, false},
        {1, "DLI", true, true, true, true},
        {2, "ILLUMINANCE", false, false, false, false},
        {3, "CCT", true, true, true, true},
        // Only the main screen writes the index, and only valid ones; anything else is the first page.
        {4, "PPFD", std::nullopt, "N/A", std::nullopt, false},
        {-1, "PPFD", std::nullopt, "N/A", std::nullopt, false},
    };
    defaults().setBool("hasAcceptedTerms", true);  // events are dropped until then
    launch();
    auto& application = ui::Application::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageIndex);
        defaults().setInteger("currentPropertyIndex", c.pageIndex);
        // previousAppVersion is removed before each move, so its presence afterwards comes from
        // this move alone.
        defaults().removeObject("previousAppVersion");
        Core::shared().isDiffused = c.isDiffused;
        CameraService::shared().hasCameraAccess = c.cameraAccess;

        // The move to the background is what adds the report, so events.back() is the event it
        // added.
        application.setApplicationState(ui::ApplicationState::background);
        const auto events = analytics::ProductAnalytics::shared().events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().name, "App Moved To Background");
        const auto& properties = events.back().properties;
        EXPECT_EQ(properties["Measurement Type"], c.measurementType);
        EXPECT_EQ(properties["Has Diffuser"], c.hasDiffuser);
        EXPECT_EQ(properties["Has Camera Permissions"], c.hasCameraPermissions);
        EXPECT_EQ(properties["Cam Core Available"], true);
        EXPECT_EQ(properties["Light Source"], "cfl");
        EXPECT_EQ(properties["Diffuser"], "PAP_80");
        // On disk, not only in memory: the process may end in the background.
        const auto stored = env.storedSettings();
        ASSERT_TRUE(stored.count("previousAppVersion"));
        EXPECT_EQ(stored.at("previousAppVersion"), PropertyValue(Util::appVersion()));

        // Returning to active makes the next case's move to the background a new transition.
        application.setApplicationState(ui::ApplicationState::active);
    }
}

TEST_F(AppDelegateTest, EachActivationRestartsTheTouchLockWithOneVolumeObservation) {
    auto& session = av::AudioSession::sharedInstance();
    // The count is read before launch, since the shared session may already have been activated;
    // the checks compare differences from it.
    const auto activationsBefore = session.activationCount();
    launch();
    EXPECT_EQ(session.activationCount(), activationsBefore + 1) << "the first activation counts too";
    EXPECT_EQ(session.outputVolumeObserverCount(), 1u);

    auto& application = ui::Application::shared();
    // round numbers the activations: the launch was the first, and each background-then-active
    // pair adds one. The observer count stays at one, so re-activating never leaves a second
    // observer behind.
    for (int round = 2; round <= 3; ++round) {
        application.setApplicationState(ui::ApplicationState::background);
        application.setApplicationState(ui::ApplicationState::active);
        EXPECT_EQ(session.activationCount(), activationsBefore + round);
        EXPECT_EQ(session.outputVolumeObserverCount(), 1u);
    }
    // Resigning active alone (a notification centre pulled down) does nothing.
    application.setApplicationState(ui::ApplicationState::inactive);
    EXPECT_EQ(session.activationCount(), activationsBefore + 3);
    EXPECT_TRUE(env.logged("Initializing Touch Control Service"));
}

TEST_F(AppDelegateTest, EveryUrlIsAcceptedAndLeftAlone) {
    auto delegate = launch();
    // openURL returns true for every string, the empty one included.
    for (const char* url : {"vantelo://open", "https://example.org/x", ""}) EXPECT_TRUE(delegate->openURL(url)) << url;
    // openedURLs stays empty, so accepting a URL is all the delegate does with it.
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

}  // namespace
}  // namespace vantelo
