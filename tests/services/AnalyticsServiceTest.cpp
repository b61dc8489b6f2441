// The analytics service: when it reports to which outside service, under which names, and what
// reaches the crash reporter whatever the state.
#include "vantelo/services/AnalyticsService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ReviewController.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/TouchControlService.h"

namespace vantelo {
namespace {

using analytics::AnalyticsClient;
using analytics::CrashReporter;
using analytics::ProductAnalytics;
using foundation::PropertyArray;
using foundation::PropertyValue;
using Json = nlohmann::ordered_json;

// Fixed tokens that the fixture puts into the environment, so a test can tell which one the
// product client was set up with: the release token for a plain version such as "2.3.1", the
// development token for a version with a suffix or in screenshot mode.
constexpr const char* kReleaseToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kDevelopmentToken = "fedcba9876543210fedcba9876543210";

// Each test gets its own TestEnvironment and three environment variables, all set up before the
// constructor body runs, and the process-wide singletons reached through the accessors below. The
// current model set here appears in the Support ID label as "iPhone 14 " followed by the vendor
// ID.
class AnalyticsServiceTest : public ::testing::Test {
protected:
    AnalyticsServiceTest() {
        // The dereference assumes the catalogue knows a model with the display name "iPhone 14".
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    }

    // Each accessor returns a process-wide singleton; the tests drive the service and then read
    // what the client doubles have recorded.
    AnalyticsService& service() { return AnalyticsService::shared(); }
    AnalyticsClient& sdk() { return AnalyticsClient::shared(); }
    ProductAnalytics& product() { return ProductAnalytics::shared(); }
    CrashReporter& crashReporter() { return CrashReporter::shared(); }
    foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    // configure does nothing until "hasAcceptedTerms" is set, so the flag is written first. An
    // ASSERT failure here returns only from this helper, and the calling test keeps running.
    void configureAccepted() {
        defaults().setBool("hasAcceptedTerms", true);
        service().configure();
        ASSERT_TRUE(service().initialized());
    }

    // Keeps the names in call order and keeps duplicates, so a comparison against this list checks
    // the order in which people properties were set.
    std::vector<std::string> peopleSetNames() {
        std::vector<std::string> names;
        for (const auto& [name, value] : product().peopleSetCalls()) names.push_back(name);
        return names;
    }

    // Declared first, so env is built before the three variables and destroyed after them. The
    // plain version "2.3.1" with no process arguments makes a release build.
    test::TestEnvironment env;
    test::ScopedEnvironmentVariable version{"VANTELO_APP_VERSION", "2.3.1"};
    test::ScopedEnvironmentVariable release{"VANTELO_PRODUCT_ANALYTICS_RELEASE_TOKEN", kReleaseToken};
    test::ScopedEnvironmentVariable development{"VANTELO_PRODUCT_ANALYTICS_DEVELOPMENT_TOKEN", kDevelopmentToken};
};

// Names replace each character outside the accepted set with one "_". Values do the same but keep
// "-", so "a-b" stays "a-b" as a value and becomes "a_b" as a name. "Größe" becomes "Gr__e" even
// though ö and ß take two bytes each in UTF-8.
TEST(AnalyticsNamingTest, NamesAndValuesKeepOnlyWhatTheSdkAccepts) {
    struct Case {
        std::string input, name, value;
    };
    const Case cases[] = {
        {"App Moved To Background", "App_Moved_To_Background", "App_Moved_To_Background"},
        {"N/A", "N_A", "N_A"},
        {"a-b", "a_b", "a-b"},
        {"Größe", "Gr__e", "Gr__e"},                    // one "_" per character, not per byte
        {"✓😀e\xCC\x81", "__e_", "__e_"},               // a combining accent is a character of its own
        {"\xFF\x80x", "__x", "__x"},                    // stray bytes count one each
        {"led_fs", "led_fs", "led_fs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(AnalyticsService::sanitizedName(c.input), c.name);
        EXPECT_EQ(AnalyticsService::sanitizedValue(c.input, 100), c.value);
    }
    // Names are not shortened: 150 characters in give 150 out. Values are cut at the limit passed
    // in, so 150 'v's come back as 100.
    EXPECT_EQ(AnalyticsService::sanitizedName(std::string(150, 'n')).size(), 150u);
    EXPECT_EQ(AnalyticsService::sanitizedValue(std::string(150, 'v'), 100), std::string(100, 'v'));
}

// Integers and doubles stay numbers, and a flag becomes "1" (false becomes "0", see the release
// test). Lists are joined with "-", which sanitising leaves alone. For example, {"Speech Mode",
// "Advanced Readings"} is sorted to Advanced first, joined, and its spaces become underscores. In
// a date, the colons become underscores.
TEST(AnalyticsNamingTest, ParameterValuesBecomeNumbersOrSanitisedTexts) {
    struct Case {
        const char* what;
        PropertyValue value;
        Json expected;
    };
    const Case cases[] = {
        {"integer", PropertyValue(std::int64_t{5}), 5},
        {"number", PropertyValue(1.25), 1.25},
        {"flag", PropertyValue(true), "1"},
        {"text", PropertyValue("N/A"), "N_A"},
        {"texts sorted and joined", PropertyValue(PropertyArray{"Speech Mode", "Advanced Readings"}),
         "Advanced_Readings-Speech_Mode"},
        {"empty list", PropertyValue(PropertyArray{}), ""},
        // Texts are sorted as they are ("a b" < "a-c" < "a_a") and sanitised once joined; other
        // values are converted first and sorted as converted ("1" < "a_b" for true, "a b").
        {"texts sorted before sanitising", PropertyValue(PropertyArray{"a_a", "a-c", "a b"}), "a_b-a-c-a_a"},
        {"mixed list sorted after converting", PropertyValue(PropertyArray{"a b", true, "a-c"}), "1-a-c-a_b"},
        {"list of integers", PropertyValue(PropertyArray{std::int64_t{3}, std::int64_t{1}}), "1-3"},
        {"date", PropertyValue(foundation::Date{1714564002.0}), "2024-05-01T11_46_42Z"},
        {"long text", PropertyValue(std::string(150, 'x')), std::string(100, 'x')},
    };
    // SCOPED_TRACE adds the case's label to any failure inside this loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnalyticsService::sdkParameterValue(c.value), c.expected);
    }
}

// Without accepted terms, configure touches neither the SDK (zero calls) nor the product client,
// and the crash reporter gets no user ID.
TEST_F(AnalyticsServiceTest, BeforeTheTermsAreAcceptedNothingIsConfigured) {
    service().configure();
    EXPECT_FALSE(service().initialized());
    EXPECT_EQ(sdk().callCount(), 0u);
    EXPECT_TRUE(product().initializations().empty());
    EXPECT_FALSE(crashReporter().userID());
}

// configure is called a second time here; the single Settings entry shows that the repeat did
// nothing.
TEST_F(AnalyticsServiceTest, AReleaseBuildConfiguresBothServicesOnce) {
    configureAccepted();
    service().configure();

    // The SDK's user ID is the vendor ID alone, while the crash reporter and the Support ID get
    // the model name followed by the vendor ID.
    const std::string vendor = DeviceService::identifierForVendor();
    const std::string label = "iPhone 14 " + vendor;
    EXPECT_EQ(sdk().logLevel(), analytics::LogLevel::error);
    EXPECT_TRUE(sdk().isConfigured());
    EXPECT_EQ(sdk().isCollectionEnabled(), true);
    EXPECT_EQ(sdk().userID(), vendor);
    EXPECT_EQ(crashReporter().userID(), label);
    EXPECT_EQ(product().initializations(),
              (std::vector<ProductAnalytics::Settings>{{kReleaseToken, true, 60}}));
    EXPECT_EQ(product().identity(), (ProductAnalytics::Identity{vendor, true}));

    // This is the exact order of the people set calls that configure makes.
    EXPECT_EQ(peopleSetNames(),
              (std::vector<std::string>{"Support ID", "App Open Count", "App Referral Count", "Diffuser Detection",
                                        "Diffuser", "Install Source", "Intensity Sensor", "App Language",
                                        "Device Language", "Light Source", "Onboarding completed"}));
    // The product client keeps the original types: the open count is a number and the flags are
    // booleans. Compare the SDK's text values below.
    auto people = product().peopleProperties();
    EXPECT_EQ(people["Support ID"], label);
    EXPECT_EQ(people["App Open Count"], 0);
    EXPECT_EQ(people["Diffuser Detection"], true);
    EXPECT_EQ(people["Install Source"], "unknown");
    EXPECT_EQ(people["Intensity Sensor"], "CAM");
    EXPECT_EQ(people["App Language"], "en");
    EXPECT_EQ(people["Light Source"], "cfl");
    EXPECT_EQ(people["Onboarding completed"], false);

    // The SDK gets sanitised names and values, the support ID cut to 36 characters.
    auto properties = sdk().userProperties();
    // "Support ID" becomes "Support_ID". The label "iPhone 14 " sanitises to the ten characters
    // "iPhone_14_", which leaves 26 characters of the vendor ID within the 36-character cut.
    EXPECT_EQ(properties["Support_ID"], "iPhone_14_" + vendor.substr(0, 26));
    EXPECT_EQ(properties["Diffuser_Detection"], "1");
    EXPECT_EQ(properties["Onboarding_completed"], "0");
    EXPECT_EQ(properties["Light_Source"], "cfl");
}

// what names the instantiation; version and arguments set up the build the service sees.
struct BuildCase {
    const char* what;
    std::string version;
    std::vector<std::string> arguments;
};

class AnalyticsBuildTest : public AnalyticsServiceTest, public ::testing::WithParamInterface<BuildCase> {};

// This scoped variable is built after the fixture's own, so it overrides VANTELO_APP_VERSION for
// this test. A "2.3.1X" version or the "automated-screenshots" argument makes the service leave
// the SDK with no user ID, events or properties. The product client still gets the development
// token, the events and the people properties, and the crash reporter still gets a user ID.
TEST_P(AnalyticsBuildTest, DevelopmentBuildsAndScreenshotModeLeaveTheSdkAnalyticsUntouched) {
    test::ScopedEnvironmentVariable buildVersion("VANTELO_APP_VERSION", GetParam().version);
    foundation::ProcessInfo::processInfo().setArguments(GetParam().arguments);
    configureAccepted();
    service().track(AnalyticsService::EVENT_SETTINGS_DISPLAYED);
    service().setUserProperty(AnalyticsService::STATE_LIGHT_SOURCE, "led_fs");

    EXPECT_TRUE(sdk().isConfigured());
    EXPECT_EQ(sdk().logLevel(), analytics::LogLevel::error);
    // Two calls means that neither track nor setUserProperty reached the SDK.
    EXPECT_EQ(sdk().callCount(), 2u) << "only the log level and the configuration";
    EXPECT_FALSE(sdk().userID());
    EXPECT_TRUE(crashReporter().userID());
    ASSERT_EQ(product().initializations().size(), 1u);
    EXPECT_EQ(product().initializations()[0].token, kDevelopmentToken);
    ASSERT_FALSE(product().events().empty());
    EXPECT_EQ(product().events().back().name, "Settings displayed");
    EXPECT_EQ(product().peopleProperties()["Light Source"], "led_fs");
}

// The name generator uses what, so failures are reported as the development or screenshots case.
INSTANTIATE_TEST_SUITE_P(Builds, AnalyticsBuildTest,
                         ::testing::Values(BuildCase{"development", "2.3.1X", {"vantelo"}},
                                           BuildCase{"screenshots", "2.3.1", {"vantelo", "automated-screenshots"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// Before configuration, an event is dropped and written to the log with its name and parameters.
// The test pins that exact text, and nothing reaches either client.
TEST_F(AnalyticsServiceTest, EventsBeforeConfigurationAreDroppedWithTheirLogLine) {
    service().logInfo(InfoCode::unableToSendEmail);
    EXPECT_TRUE(product().events().empty());
    EXPECT_TRUE(sdk().events().empty());
    EXPECT_TRUE(env.logged(
        "ANALYTICS ⚠️ Call dropped. Service not initialized yet! -> EVENT: Info | PARAMS: [\"Message\": \"unable to "
        "send email\"]"));
    service().setUserProperty(AnalyticsService::STATE_LIGHT_SOURCE, "led_fs");
    EXPECT_TRUE(env.logged("ANALYTICS ⚠️ call dropped. Service not initialized yet! -> STATE: Light Source: led_fs"));
    EXPECT_TRUE(product().peopleSetCalls().empty());
}

// The third argument is std::nullopt, which is reported as "Has Diffuser": "N/A". The product
// client gets the original names and typed values. The SDK gets underscored names, flags as "1" or
// "0", and "N/A" as "N_A".
TEST_F(AnalyticsServiceTest, EventsReachTheProductClientUnchangedAndTheSdkSanitised) {
    configureAccepted();
    service().trackAppMovedToBackground("led_fs", MeasurementType::ILLUMINANCE, std::nullopt, Diffuser::ACCESSORY, false);

    ASSERT_FALSE(product().events().empty());
    auto event = product().events().back();
    EXPECT_EQ(event.name, "App Moved To Background");
    // Json is nlohmann::ordered_json, so these comparisons also pin the order of the keys.
    EXPECT_EQ(event.properties, (Json{{"Cam Core Available", true},
                                      {"Diffuser", "ACCESSORY"},
                                      {"Has Camera Permissions", false},
                                      {"Has Diffuser", "N/A"},
                                      {"Light Source", "led_fs"},
                                      {"Measurement Type", "ILLUMINANCE"}}));
    ASSERT_FALSE(sdk().events().empty());
    auto logged = sdk().events().back();
    EXPECT_EQ(logged.name, "App_Moved_To_Background");
    EXPECT_EQ(logged.parameters, (Json{{"Cam_Core_Available", "1"},
                                       {"Diffuser", "ACCESSORY"},
                                       {"Has_Camera_Permissions", "0"},
                                       {"Has_Diffuser", "N_A"},
                                       {"Light_Source", "led_fs"},
                                       {"Measurement_Type", "ILLUMINANCE"}}));
    EXPECT_TRUE(env.logged(
        "ANALYTICS -> EVENT: App Moved To Background | PARAMS: [\"Cam Core Available\": true, \"Diffuser\": "
        "\"ACCESSORY\", \"Has Camera Permissions\": false, \"Has Diffuser\": \"N/A\", \"Light Source\": \"led_fs\", "
        "\"Measurement Type\": \"ILLUMINANCE\"]"));

    // A known diffuser state of true is passed to the product client as the boolean and to the SDK
    // as "1".
    service().trackAppMovedToBackground("cfl", MeasurementType::PPFD, true, Diffuser::PAP_80, true);
    EXPECT_EQ(product().events().back().properties["Has Diffuser"], true);
    EXPECT_EQ(sdk().events().back().parameters["Has_Diffuser"], "1");
}

// The parameter decides whether configureAccepted runs before the reports.
class AnalyticsReportTest : public AnalyticsServiceTest, public ::testing::WithParamInterface<bool> {};

// Crash reporter lines are written in both cases, and only the logError and logCoreError calls
// record an error, which gives three records for five calls. An error line is "❌ Error: ", the
// message, a space and the detail, so an empty detail leaves a trailing space. Core codes produce
// their bare message.
TEST_P(AnalyticsReportTest, ReportsGoToTheCrashReporterWhetherOrNotConfigured) {
    const bool configured = GetParam();
    if (configured) configureAccepted();
    service().logError(ErrorCode::audioSessionNotActivated, "detail");
    service().logInfo(InfoCode::unableToSendEmail);
    service().logCoreInfo(CoreErrorCode::userDeniedCameraAccess);
    service().logCoreError(CoreErrorCode::noDefaultCalibration);
    service().logError(ErrorCode::lightSourceNotFound, "");

    EXPECT_EQ(crashReporter().lines(),
              (std::vector<std::string>{
                  "❌ Error: AVAudioSession in TouchControlService could not be set active. Find out why detail",
                  "ℹ️ Info: unable to send email",
                  "user denied cam access",
                  "no default calibration found for this device",
                  "❌ Error: Could not find light source for the given key ",
              }));
    EXPECT_EQ(crashReporter().recordedErrors(),
              (std::vector<CrashReporter::RecordedError>{
                  {"vantelo.error", 9907}, {"vantelo.core-error", 2000}, {"vantelo.error", 9902}}));

    // Only Error and Info events are kept, because configuration sends other events as well.
    std::vector<std::pair<std::string, Json>> events;
    for (const auto& e : product().events()) {
        if (e.name == "Error" || e.name == "Info") events.emplace_back(e.name, e.properties["Message"]);
    }
    // Before configuration, the product client gets none of these. After it, core info arrives as
    // "Info" and core errors as "Error", each message without the prefix or the detail.
    if (!configured) {
        EXPECT_TRUE(events.empty());
    } else {
        EXPECT_EQ(events, (std::vector<std::pair<std::string, Json>>{
                              {"Error", "AVAudioSession in TouchControlService could not be set active. Find out why"},
                              {"Info", "unable to send email"},
                              {"Info", "user denied cam access"},
                              {"Error", "no default calibration found for this device"},
                              {"Error", "Could not find light source for the given key"},
                          }));
    }
}

// Bool() runs the suite once unconfigured (false) and once configured (true).
INSTANTIATE_TEST_SUITE_P(Configured, AnalyticsReportTest, ::testing::Bool());

// recordedCode gives each app error code a fixed number, and core errors are recorded under the
// "vantelo.core-error" domain with the numbers checked below.
TEST_F(AnalyticsServiceTest, RecordedCodesFollowTheTables) {
    EXPECT_EQ(recordedCode(ErrorCode::lightSourceNotFound), 9902);
    EXPECT_EQ(recordedCode(ErrorCode::dliHoursFractionNotQuarter), 9904);
    EXPECT_EQ(recordedCode(ErrorCode::unknownLanguage), 9905);
    EXPECT_EQ(recordedCode(ErrorCode::audioSessionNotActivated), 9907);
    configureAccepted();
    for (auto code : {CoreErrorCode::manualCameraSettingError, CoreErrorCode::sessionPresetNotSupported}) {
        service().logCoreError(code);
    }
    EXPECT_EQ(crashReporter().recordedErrors(),
              (std::vector<CrashReporter::RecordedError>{{"vantelo.core-error", 1100}, {"vantelo.core-error", 1300}}));
}

// The core info is logged on a second thread while the main thread tracks an event. join waits for
// that report to finish before the lines are read, and the lines must then hold it exactly once.
TEST_F(AnalyticsServiceTest, TheDeniedCameraReportMayArriveFromAnotherThread) {
    configureAccepted();
    std::thread permissionAnswer([] { AnalyticsService::shared().logCoreInfo(CoreErrorCode::userDeniedCameraAccess); });
    service().track(AnalyticsService::EVENT_SETTINGS_DISPLAYED);
    permissionAnswer.join();
    EXPECT_EQ(crashReporter().lines(), std::vector<std::string>{"user denied cam access"});
}

// The open count is kept in the defaults and in the stored settings before the terms are accepted,
// but no event is sent. After configure, the people property carries 2. The third open sends "App
// Opened" with 3: a number in the event parameters, but the text "3" as the SDK user property.
TEST_F(AnalyticsServiceTest, AppOpensAreCountedBeforeTheTermsAndReportedAfterwards) {
    service().countAppOpen();
    service().countAppOpen();
    EXPECT_EQ(defaults().integer("appOpenCount"), 2);
    EXPECT_EQ(env.storedSettings().at("appOpenCount"), PropertyValue(std::int64_t{2}));
    EXPECT_TRUE(product().events().empty());

    configureAccepted();
    EXPECT_EQ(product().peopleProperties()["App Open Count"], 2);
    service().countAppOpen();
    EXPECT_EQ(product().events().back().name, "App Opened");
    EXPECT_EQ(product().events().back().properties, (Json{{"appOpenCount", 3}}));
    EXPECT_EQ(sdk().events().back().parameters, (Json{{"appOpenCount", 3}}));
    EXPECT_EQ(sdk().userProperties()["App_Open_Count"], "3");
}

// A stored count that is text, negative or an out-of-range double starts again, giving 1 after one
// open. The largest int64 stays at that value instead of overflowing.
TEST_F(AnalyticsServiceTest, AStoredOpenCountThatIsNoCountIsCountedSoundly) {
    constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
    const std::pair<PropertyValue, std::int64_t> cases[] = {
        {PropertyValue("many"), 1},
        {PropertyValue(std::int64_t{-7}), 1},
        {PropertyValue(1e300), 1},
        {PropertyValue(kLargest), kLargest},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(expected);
        defaults().set("appOpenCount", stored);
        service().countAppOpen();
        EXPECT_EQ(defaults().integer("appOpenCount"), expected);
    }
}

// A review is asked for at counts 4, 28, 99, 198 and 297, and not at 0, 5, 27 or 100.
TEST_F(AnalyticsServiceTest, AReviewIsAskedForAtTheGivenCounts) {
    configureAccepted();
    const std::pair<int, bool> cases[] = {{0, false}, {4, true},  {5, false},  {27, false},  {28, true},
                                          {99, true}, {100, false}, {198, true}, {297, true}};
    std::size_t asked = 0;
    // asked adds up the expected requests, because the store's request count keeps growing across
    // the cases. Each request also adds exactly one product event.
    for (auto [count, expected] : cases) {
        SCOPED_TRACE(count);
        defaults().setInteger("appOpenCount", count);
        auto eventsBefore = product().events().size();
        service().requestReviewIfNeeded();
        if (expected) ++asked;
        EXPECT_EQ(store::ReviewController::requestCount(), asked);
        EXPECT_EQ(product().events().size(), eventsBefore + (expected ? 1 : 0));
        if (expected) {
            EXPECT_EQ(product().events().back().name, "Request App Store review called");
        }
    }
}

// The product event lists the enabled settings in a fixed order: Advanced, Spirit Level, Latching
// Hold, Speech, Disable Touches. The SDK value is sorted before joining, so all five give
// "Advanced_Readings-Disable_Touches-Latching_Hold_Mode-Speech_Mode-Spirit_Level". With none
// enabled, the event has an empty array and the SDK value is "".
TEST_F(AnalyticsServiceTest, SettingsDismissedListsTheEnabledProSettingsInOrder) {
    configureAccepted();
    struct Case {
        bool advanced, spirit, latching, speech, touches;
        PropertyArray expected;
        std::string sdkValue;
    };
    const Case cases[] = {
        {false, false, false, false, false, {}, ""},
        {true, false, false, true, false, {"Advanced Readings", "Speech Mode"}, "Advanced_Readings-Speech_Mode"},
        {true, true, true, true, true,
         {"Advanced Readings", "Spirit Level", "Latching Hold Mode", "Speech Mode", "Disable Touches"},
         "Advanced_Readings-Disable_Touches-Latching_Hold_Mode-Speech_Mode-Spirit_Level"},
        {false, true, false, false, true, {"Spirit Level", "Disable Touches"}, "Disable_Touches-Spirit_Level"},
    };
    for (const auto& c : cases) {
        defaults().setBool("advancedReadings", c.advanced);
        defaults().setBool("positionIndicator", c.spirit);
        defaults().setBool("DJZGXkV13p", c.latching);
        defaults().setBool("viEI8MRmkG", c.speech);
        // The touches setting comes from TouchControlService and not from the defaults.
        TouchControlService::shared().setTouchesDisabled(c.touches);
        service().trackSettingsDismissed();
        auto event = product().events().back();
        EXPECT_EQ(event.name, "Settings dismissed");
        Json expected = Json::array();
        // The dereference assumes each expected element holds text.
        for (const auto& element : c.expected) expected.push_back(*element.get<std::string>());
        EXPECT_EQ(event.properties["Enabled Pro Settings"], expected);
        EXPECT_EQ(sdk().events().back().parameters["Enabled_Pro_Settings"], c.sdkValue);
    }
}

class AnalyticsDeviceLanguageTest : public AnalyticsServiceTest,
                                    public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(AnalyticsDeviceLanguageTest, DeviceLanguageIsSentWithoutItsRegion) {
    // The device languages are set before configure, which reads them to fill the "Device
    // Language" people property.
    defaults().setDeviceValue("AppleLanguages", PropertyValue(PropertyArray{GetParam().first}));
    configureAccepted();
    // Everything from the first "-" is dropped, so "zh-Hans-CN" gives "zh" and "en" stays "en".
    EXPECT_EQ(product().peopleProperties()["Device Language"], GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Languages, AnalyticsDeviceLanguageTest,
                         ::testing::Values(std::make_pair("de-CH", "de"), std::make_pair("en", "en"),
                                           std::make_pair("zh-Hans-CN", "zh")),
                         [](const auto& info) {
                             // GoogleTest names may hold only letters, digits and underscores, so
                             // each '-' is replaced with '_'.
                             std::string name = info.param.first;
                             for (auto& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// The slug is the last non-empty path segment with percent escapes decoded (so "%20" becomes a
// space). A trailing slash, the query and the fragment do not end up in it, and a bare root path
// gives "/".
TEST_F(AnalyticsServiceTest, ArticlesAreReportedByTheirSlug) {
    configureAccepted();
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.vantelo.app/guides/led-basics/?lang=de#top", "led-basics"},
        {"https://www.vantelo.app/guides/par%20meter", "par meter"},
        {"https://www.vantelo.app/", "/"},
    };
    for (auto [url, slug] : cases) {
        service().trackArticleDisplayed(url, true);
        EXPECT_EQ(product().events().back().properties, (Json{{"Offline", true}, {"Slug", slug}})) << url;
    }
}

TEST_F(AnalyticsServiceTest, EveryReportIsAppendedToTheAnalyticsLog) {
    configureAccepted();
    service().logError(ErrorCode::unknownLanguage, "xx");
    // Every report is written as one JSON object per line in analytics.jsonl under the test
    // directory's data folder.
    auto text = foundation::readFile(env.directory() / "data" / "analytics.jsonl");
    ASSERT_TRUE(text);
    std::vector<Json> entries;
    std::size_t start = 0;
    // Each pass parses the text from start up to the next newline and starts the next line just
    // after it. Text after the last newline is not parsed.
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        entries.push_back(Json::parse(text->substr(start, end - start)));
    }
    // Requiring at least four entries also keeps entries.size() - 2 within range.
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries.back()["service"], "crash-reporter");
    EXPECT_EQ(entries.back()["call"], "record");
    EXPECT_EQ(entries.back()["code"], 9905);
    // logError writes the crash reporter line first and the record call with code 9905 last, so
    // the line is the second-to-last entry.
    const auto& line = entries[entries.size() - 2];
    EXPECT_EQ(line["line"],
              "❌ Error: iOS said that this lang matches best but we don't have it in our languages! Somethings is "
              "clearly off! xx");
}

}  // namespace
}  // namespace vantelo
