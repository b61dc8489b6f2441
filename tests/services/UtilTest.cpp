/*
 * Tests the helpers in Util and a few app-wide pieces beside them: the analytics gate, cutting
 * text by characters, OS version text, relative dates, maker and brand site links with their
 * encoding, Base64, the support footer, opening links, the refer-a-friend sheet, brightness, card
 * shadows, the hold latch and notification names. Each test gets its own TestEnvironment through
 * the UtilTest fixture. Many checks do not read a return value. They read what the platform
 * classes recorded instead: opened URLs, resumed requests, haptic impacts and analytics events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics/ProductAnalytics.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Device.h"
#include "platform/ui/Color.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/SystemBrowser.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

class UtilTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
};

// Analytics are refused when the version ends in a capital X or when any argument is exactly
// "automated-screenshots". The dashed spelling and a lower-case x do not count. Each argument list
// begins with the program's name.
TEST_F(UtilTest, AnalyticsAreAllowedOnlyForReleaseVersionsOutsideScreenshotMode) {
    struct Case {
        std::string version;
        std::vector<std::string> arguments;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"2.3.1X", {"vantelo"}, false},
        {"2.3.1X", {"vantelo", "automated-screenshots"}, false},
        {"2.3.1", {"vantelo", "automated-screenshots"}, false},
        {"2.3.1", {"vantelo"}, true},
        {"2.3.1x", {"vantelo"}, true},  // only a capital X marks a development build
        {"2.3.1", {"vantelo", "--automated-screenshots"}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(Util::analyticsAllowed(c.version, c.arguments), c.allowed);
    }
    EXPECT_EQ(Util::appVersion(), Configuration::shared().appVersion());
    // The no-argument forms read the configured version and the process's own arguments, so this
    // expectation holds only while the test run is not started with the screenshot flag.
    EXPECT_EQ(Util::analyticsAllowed(), Util::appVersion().back() != 'X');
}

// Counts are in characters a reader sees, not bytes. "Fußkerzen" cut at 3 keeps ß, which takes two
// bytes. Zero or a negative count gives "", and a count past the end gives the whole text.
TEST_F(UtilTest, PrefixCountsCharactersAsAReaderDoes) {
    struct Case {
        std::string text;
        std::int64_t count;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"lux", 10, "lux"},
        {"lux", 3, "lux"},
        {"lux", 1, "l"},
        {"lux", 0, ""},
        {"lux", -4, ""},
        {"", 2, ""},
        {"Fußkerzen", 3, "Fuß"},
        {"e\xCC\x81tude", 1, "e\xCC\x81"},                 // e + combining acute is one character
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA7x", 1,  // a family emoji joined by ZWJ
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"简体中文", 2, "简体"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.count));
        EXPECT_EQ(Util::prefix(c.text, c.count), c.expected);
    }
}

// The result always has three parts: missing parts become 0, a dash suffix and a fourth part are
// dropped, and text without a leading number gives 0.0.0. The overlong first part in the last case
// comes out as 999999999.
TEST_F(UtilTest, OsVersionAlwaysHasThreeParts) {
    struct Case {
        std::string release;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"17.4.1", "17.4.1"}, {"17.4", "17.4.0"},  {"17", "17.0.0"},         {"6.1.0-18-amd64", "6.1.0"},
        {"5.15.0-1051-azure", "5.15.0"}, {"", "0.0.0"}, {"abc", "0.0.0"},   {"6.1.2.3", "6.1.2"},
        {"99999999999999999999.1", "999999999.0.0"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.release);
        EXPECT_EQ(Util::osVersionText(c.release), c.expected);
    }
    // The emulated phone's system, as its device data reports it, not the host's kernel.
    EXPECT_EQ(Util::osVersionText(), "16.0.0");
    // Setting the device's system version changes what the no-argument form reads.
    ui::Device::current().setSystemVersion("17.4.1");
    EXPECT_EQ(Util::osVersionText(), "17.4.1");
}

// Times are measured from now + 1 s. An offset of 0 is therefore one second before that point,
// giving "1 second ago", and 3 days + 2 s is 3 days + 1 s after it, giving "in 3 days". Units
// round down: 90 minutes reads "1 hour ago" and 10 days "1 week ago".
TEST_F(UtilTest, RelativeDateIsCountedFromOneSecondAfterNow) {
    const double now = 1'700'000'000.0;  // the test environment's wall clock
    struct Case {
        std::string language;      // the interface's
        std::string regionFormat;  // the device's
        double offset;  // s from now
        std::string expected;
    };
    const std::vector<Case> cases{
        {"en", "en", 0, "1 second ago"},
        {"en", "en", -2 * 3600, "2 hours ago"},
        {"en", "en", -90 * 60, "1 hour ago"},
        {"en", "en", 3 * 86400 + 2, "in 3 days"},
        {"en", "en", -10 * 86400, "1 week ago"},
        {"de", "de_DE", -2 * 3600, "vor 2 Stunden"},
        {"fr", "fr_FR", -5 * 60, "il y a 5 minutes"},
        {"en", "de_DE", -2 * 3600, "2 hours ago"},  // the words are the interface's
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setDeviceValue("AppleLanguages", foundation::PropertyValue(foundation::PropertyArray{c.language}));
        defaults.setDeviceValue("AppleLocale", foundation::PropertyValue(c.regionFormat));
        // The main bundle is reset after the defaults change and before the text is made, so each
        // case is rendered with that case's language.
        foundation::Bundle::resetMain();
        EXPECT_EQ(Util::relativeDateText(foundation::Date{now + c.offset}), c.expected);
    }
}

// The maker query has a fixed order: utm_source, utm_medium, utm_campaign, version, sensor=CAM, p
// from the flag, then debug. The debug value goes in as given, with + / = left as they are. The
// brand query puts lang, ref=unknown, device and version after the campaign and then appends the
// hash; an empty hash appends nothing.
TEST_F(UtilTest, SiteLinksCarryTheirQueryInOrder) {
    const auto& maker = Configuration::shared().makerSiteRoot();
    const auto& brand = Configuration::shared().brandSiteRoot();
    const auto version = Util::appVersion();
    EXPECT_EQ(Util::siteUrl("/blog/", "settings-button", false, "ZGVidWc="),
              maker + "/blog/?utm_source=vantelo&utm_medium=ios&utm_campaign=settings-button&version=" + version +
                  "&sensor=CAM&p=false&debug=ZGVidWc=");
    EXPECT_EQ(Util::siteUrl("/faq/", "pro-support", true, "a+b/c="),
              maker + "/faq/?utm_source=vantelo&utm_medium=ios&utm_campaign=pro-support&version=" + version +
                  "&sensor=CAM&p=true&debug=a+b/c=");
    EXPECT_EQ(Util::brandSiteUrl("/diffuser/usage/", "diffuser-type-info", "#attachment", "de", "iPhone%2014"),
              brand + "/diffuser/usage/?utm_source=vantelo&utm_medium=ios&utm_campaign=diffuser-type-info&lang=de"
                      "&ref=unknown&device=iPhone%2014&version=" + version + "#attachment");
    EXPECT_EQ(Util::brandSiteUrl("/diffuser/", "get-diffuser-screen", "", "zh-Hant", "x86%5F64"),
              brand + "/diffuser/?utm_source=vantelo&utm_medium=ios&utm_campaign=get-diffuser-screen"
                      "&lang=zh-Hant&ref=unknown&device=x86%5F64&version=" + version);
    EXPECT_TRUE(SystemBrowser::isValidWebUrl(Util::siteUrl("/shop/", "guides", false, "Zg==")));
}

// A missing leading slash is added, so text that could begin an authority stays inside the path.
// Space, ?, #, %, CR and LF are percent-encoded, and non-ASCII letters are encoded byte by byte
// from UTF-8 (ö becomes %C3%B6), while / . and = stay.
TEST_F(UtilTest, LinkPathsFromWebContentCannotLeaveTheSite) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"/shop/", "/shop/"},
        {"", "/"},
        {"@evil.test/", "/@evil.test/"},  // would otherwise name another host
        {".evil.test/", "/.evil.test/"},
        {"/a b?c=1#d", "/a%20b%3Fc=1%23d"},
        {"/100%/", "/100%25/"},
        {"/größe/", "/gr%C3%B6%C3%9Fe/"},
        {"/x\r\ny", "/x%0D%0Ay"},
        {"/files/manual.pdf", "/files/manual.pdf"},
    };
    const auto& maker = Configuration::shared().makerSiteRoot();
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Util::sitePath(c.path), c.expected);
        auto url = Util::siteUrl(c.path, "guides", false, "");
        // rfind at position 0 is a prefix test: the link must begin with the root, the encoded
        // path and the '?'.
        EXPECT_EQ(url.rfind(maker + c.expected + "?", 0), 0u);
        EXPECT_TRUE(SystemBrowser::isValidWebUrl(url));
    }
    // Query values also escape & = space and #, so a value can neither add a parameter nor end the
    // query.
    EXPECT_EQ(Util::percentEncodeQueryValue("a&b=c d#"), "a%26b%3Dc%20d%23");
}

// Every byte that is not an ASCII letter or digit becomes %XX in upper-case hex, including dots,
// dashes and parentheses: "12.9-inch" gives 12%2E9%2Dinch.
TEST_F(UtilTest, DeviceTextKeepsOnlyAsciiLettersAndDigits) {
    EXPECT_EQ(Util::percentEncodeAlphanumerics("iPhone 14"), "iPhone%2014");
    // A raw non-ASCII letter would make the whole link invalid; it is encoded like any other byte.
    EXPECT_EQ(Util::percentEncodeAlphanumerics("iPhone X\xCA\x80"), "iPhone%20X%CA%80");
    EXPECT_EQ(Util::percentEncodeAlphanumerics("iPad Pro (12.9-inch)"), "iPad%20Pro%20%2812%2E9%2Dinch%29");
    EXPECT_EQ(Util::percentEncodeAlphanumerics(""), "");
}

// The standard alphabet is used, as "//4=" shows, with = padding: one byte gives two characters
// and ==, two bytes give three and =.
TEST_F(UtilTest, Base64IsStandardWithPaddingAndNoLineBreaks) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"\xff\xfe", "//4="},
        {"\n\n\n---\nApp Version: 2.3.1\nDevice: iPhone 14, iOS 17.4.1\nSupport-ID: "
         "6F9619FF-8B86-D011-B42D-00C04FC964FF",
         "CgoKLS0tCkFwcCBWZXJzaW9uOiAyLjMuMQpEZXZpY2U6IGlQaG9uZSAxNCwgaU9TIDE3LjQuMQpTdXBwb3J0LUlEOiA2Rjk2MTlGRi04"
         "Qjg2LUQwMTEtQjQyRC0wMEMwNEZDOTY0RkY="},
    };
    for (auto& c : cases) EXPECT_EQ(Util::base64(c.bytes), c.expected);
    // 100 bytes make 136 characters, with no line break anywhere in them.
    EXPECT_EQ(Util::base64(std::string(100, 'a')).find('\n'), std::string::npos);
}

// The HTML footer puts <br> where the plain footer puts a newline. Both have three breaks, "---",
// the app version, the device's display name with iOS and the three-part system version, and the
// vendor identifier as Support-ID.
TEST_F(UtilTest, SupportFooterNamesVersionDeviceSystemAndSupportId) {
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    const auto id = DeviceService::identifierForVendor();
    const std::string system = "16.0.0";  // the emulated phone's, which its device data reports too
    // The device data holds two parts; the footer shows the padded form.
    EXPECT_EQ(ui::Device::current().systemVersion(), "16.0");
    EXPECT_EQ(Util::supportFooter(true), "<br><br><br>---<br>App Version: " + Util::appVersion() +
                                             "<br>Device: iPhone 14, iOS " + system + "<br>Support-ID: " + id);
    EXPECT_EQ(Util::supportFooter(false), "\n\n\n---\nApp Version: " + Util::appVersion() +
                                              "\nDevice: iPhone 14, iOS " + system + "\nSupport-ID: " + id);
}

// openSite first resumes one PUT to the diagnostic root, with a JSON body whose subject names the
// campaign. It then opens the maker link with the Base64 of the plain-text footer as the debug
// value.
TEST_F(UtilTest, OpenSiteSendsTheDiagnosticRecordFirstAndOpensWithTheFooterAsDebugText) {
    // Nothing listens there: the upload is refused, which the link never waits for.
    test::ScopedEnvironmentVariable root("VANTELO_DATABASE_DEVICE_DATA_ROOT", "http://127.0.0.1:9");
    Util::openSite("/faq/", "pro-support", true);
    auto requests = foundation::URLSession::shared().resumedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].httpMethod, "PUT");
    // The part after the root has its slashes percent-encoded.
    EXPECT_EQ(requests[0].url.rfind("http://127.0.0.1:9/%2Fdebug%2Fios%2F", 0), 0u);
    ASSERT_TRUE(requests[0].httpBody);
    auto body = nlohmann::json::parse(requests[0].httpBody->begin(), requests[0].httpBody->end());
    EXPECT_EQ(body["subject"], "Site from App: pro-support");
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{Util::siteUrl("/faq/", "pro-support", true, Util::base64(Util::supportFooter(false)))}));
    EXPECT_NE(ui::Application::shared().openedURLs()[0].find("&sensor=CAM&p=true&debug=CgoKLS0tCkFwcCBWZXJzaW9uOiA"), std::string::npos);
}

// The refused links are empty or malformed text, a space in the host, raw non-ASCII, a scheme
// other than http or https, a missing scheme, text before the scheme, and an empty host. A query,
// a fragment, an IP host and a port are all accepted.
TEST_F(UtilTest, OnlyValidWebLinksAreOpened) {
    const std::vector<std::string> refused{
        "",
        "not a url",
        "https://a b.test/",
        "https://www.vantelo.app/gr\xC3\xB6\xC3\x9F" "e/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:support@vantelo.app",
        "www.vantelo.app/blog/",
        "-https://www.vantelo.app/",
        "https://",
    };
    for (auto& url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Util::openUrl(url));
        EXPECT_FALSE(SystemBrowser::open(url));  // refused before any process is started
    }
    // None of the refused links reached the application.
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_TRUE(Util::openUrl("https://www.vantelo.app/blog/?a=1#top"));
    EXPECT_TRUE(Util::openUrl("http://127.0.0.1:8080/x"));
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{"https://www.vantelo.app/blog/?a=1#top", "http://127.0.0.1:8080/x"}));
}

// openBrandSite takes the language from the first preferred one, so "fr-CH" becomes "fr". The
// device is the model's display name run through percentEncodeAlphanumerics, and a model the
// catalogue does not know falls back to "iPhone". Every call also plays one medium impact.
TEST_F(UtilTest, BrandSiteLinkNamesTheLanguageAndTheDeviceAfterAMediumImpact) {
    struct Case {
        std::string model;  // a catalogue name, or empty for a model the catalogue does not know
        std::string device;
    };
    const std::vector<Case> cases{
        {"iPhone 14", "iPhone%2014"},
        {"iPhone X\xCA\x80", "iPhone%20X%CA%80"},
        {"", "iPhone"},  // the platform's model text
    };
    foundation::UserDefaults::standard().setDeviceValue("AppleLanguages", foundation::PropertyValue(
                                                                              foundation::PropertyArray{"fr-CH"}));
    auto& catalogue = device::ModelCatalogue::shared();
    std::vector<std::string> expected;
    for (auto& c : cases) {
        catalogue.setCurrent(c.model.empty() ? device::ModelCatalogue::unrecognised("x86_64")
                                             : *catalogue.byDisplayName(c.model));
        Util::openBrandSite("/diffuser/support/", "adjust-crosshairs-screen", "#front-camera");
        expected.push_back(Util::brandSiteUrl("/diffuser/support/", "adjust-crosshairs-screen", "#front-camera", "fr",
                                              c.device));
    }
    EXPECT_EQ(ui::Application::shared().openedURLs(), expected);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), cases.size());
}

class ReferAFriendTest : public UtilTest {
protected:
    // Before each test, terms are accepted and analytics configured. events() keeps only events
    // whose name starts with "App Referral", each followed by its properties as JSON text.
    void SetUp() override {
        foundation::UserDefaults::standard().setBool("hasAcceptedTerms", true);
        AnalyticsService::shared().configure();
    }

    static std::vector<std::string> events() {
        std::vector<std::string> names;
        for (auto& event : analytics::ProductAnalytics::shared().events())
            if (event.name.rfind("App Referral", 0) == 0) names.push_back(event.name + " " + event.properties.dump());
        return names;
    }
};

// Making the sheet logs a displayed event at once. The shared text is the localized title, a blank
// line, and the maker root with ?ref=vantelo-ios. Closing without sharing leaves the stored count
// at 0, and each completed share raises the stored count and the people property to the same
// number.
TEST_F(ReferAFriendTest, SheetSharesTheInvitationAndCountsOnlyCompletedShares) {
    auto anchor = std::make_shared<ui::View>();
    auto sheet = Util::referAFriend(anchor, "settings");
    EXPECT_EQ(sheet->activityItems(),
              (std::vector<std::string>{foundation::localized("alert.refer_to_friend.title") + "\n\n" +
                                        Configuration::shared().makerSiteRoot() + "/?ref=vantelo-ios"}));
    EXPECT_EQ(sheet->excludedActivityTypes(),
              (std::vector<std::string>{ui::ActivityViewController::airDrop, ui::ActivityViewController::addToReadingList}));
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), anchor);
    EXPECT_EQ(events(), (std::vector<std::string>{R"(App Referral displayed {"Source":"settings"})"}));

    sheet->complete(std::nullopt, false);  // closed without sharing
    EXPECT_EQ(foundation::UserDefaults::standard().integer("AsG9PqFmVp"), 0);
    EXPECT_EQ(events().size(), 1u);

    for (int share = 1; share <= 2; ++share) {
        Util::referAFriend(anchor, "refer-a-friend")->complete(ui::ActivityViewController::message, true);
        EXPECT_EQ(foundation::UserDefaults::standard().integer("AsG9PqFmVp"), share);
        EXPECT_EQ(analytics::ProductAnalytics::shared().peopleProperties()["App Referral Count"], share);
    }
    EXPECT_EQ(events(), (std::vector<std::string>{
                            R"(App Referral displayed {"Source":"settings"})",
                            R"(App Referral displayed {"Source":"refer-a-friend"})",
                            R"(App Referral shared {"Source":"refer-a-friend"})",
                            R"(App Referral displayed {"Source":"refer-a-friend"})",
                            R"(App Referral shared {"Source":"refer-a-friend"})",
                        }));
}

// Values are clamped to 0–1: NaN becomes 1 and each infinity becomes the matching end. A call from
// another thread changes nothing until the main queue is drained.
TEST_F(UtilTest, BrightnessIsClampedAndSetOnTheMainQueue) {
    const std::vector<std::pair<double, double>> cases{
        {1.7, 1}, {-0.2, 0}, {0.4, 0.4}, {std::nan(""), 1}, {HUGE_VAL, 1}, {-HUGE_VAL, 0}, {0, 0},
    };
    for (auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        ui::Screen::main().setBrightness(0.5);
        std::thread([value = value] { Util::setBrightnessOnMain(value); }).join();
        EXPECT_EQ(ui::Screen::main().brightness(), 0.5);  // not before the main queue runs
        env.drain();
        EXPECT_EQ(ui::Screen::main().brightness(), expected);
    }
}

// The shadow path keeps 5% of the width off each side and ends 20 points above the bottom: a 300 ×
// 120 view gives x 15, width 270, height 100. A view 12 high gives height 0, not a negative one.
TEST_F(UtilTest, ShadowCoversNinetyPercentOfTheWidthAndStopsTwentyPointsShort) {
    Util::addShadow(nullptr);  // nothing to do, and no crash
    auto card = std::make_shared<ui::View>(ui::Rect{{10, 10}, {300, 120}});
    Util::addShadow(card);
    auto& layer = card->layer();
    ASSERT_TRUE(layer.shadowPath());
    EXPECT_EQ(*layer.shadowPath(), ui::BezierPath::rect(ui::Rect{{15, 0}, {270, 100}}));
    EXPECT_EQ(layer.shadowColor(), ui::Color::blackColor());
    EXPECT_EQ(layer.shadowRadius(), 9);
    EXPECT_EQ(layer.shadowOffset(), (ui::Size{0, 20}));
    EXPECT_EQ(layer.shadowOpacity(), 0.2);
    auto thin = std::make_shared<ui::View>(ui::Rect{{0, 0}, {100, 12}});
    Util::addShadow(thin);
    EXPECT_EQ(*thin->layer().shadowPath(), ui::BezierPath::rect(ui::Rect{{5, 0}, {90, 0}}));
}

TEST_F(UtilTest, HoldLatchStartsReleasedOnEveryLaunch) {
    EXPECT_FALSE(AppState::isHoldLatched());
    AppState::setHoldLatched(true);
    EXPECT_TRUE(AppState::isHoldLatched());
    // A relaunch clears the latch, so it never carries over from one launch to the next.
    env.relaunch();
    EXPECT_FALSE(AppState::isHoldLatched());
}

// Each name must equal its literal text exactly, and the three core-update names come in the order
// 25 fps, 5 fps, custom.
TEST_F(UtilTest, NotificationNamesAreTheSpecifiedTexts) {
    EXPECT_EQ(coreUpdateNotificationNames,
              (std::array<std::string, 3>{"CoreUpdated25Fps", "CoreUpdated5Fps", "CoreUpdatedCustomFps"}));
    const std::vector<std::pair<std::string, std::string>> names{
        {NotificationName::diffuserTypeChanged, "DiffuserTypeChanged"},
        {NotificationName::cameraPositionChanged, "CameraPositionChanged"},
        {NotificationName::cameraAccessStateKnown, "CameraAccessStateKnown"},
        {NotificationName::userCalibrationChanged, "UserCalibrationChanged"},
        {NotificationName::showMeasurementInformation, "ShowMeasurementInformation"},
        {NotificationName::connectStateChanged, "ConnectStateChanged"},
        {NotificationName::touchesDisabled, "TouchesDisabled"},
    };
    for (auto& [name, text] : names) EXPECT_EQ(name, text);
}

}  // namespace
}  // namespace vantelo
