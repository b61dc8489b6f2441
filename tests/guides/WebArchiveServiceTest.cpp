/*
 * Tests a service that downloads the site's guide pages with their stylesheets, images and
 * scripts, writes each one as a binary property-list web archive in the caches folder, and later
 * loads an archive into a web view. The tests cover when a refresh is due, what is recorded after
 * one, and how many builds run at once. They also cover which redirects and replies are refused
 * while older archives stay in place, the memory bound, and cancellation when the program ends.
 * Each test calls the shared service and the standard defaults directly, then lets the fixture's
 * environment drain the queues and settle the transfers before checking files, defaults and the
 * log.
 */
#include "vantelo/guides/WebArchiveService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/PathMonitor.h"
#include "platform/ui/Application.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchiveBuilder.h"
#include "platform/web/WebArchiveLimits.h"
#include "platform/web/WebView.h"
#include "tests/guides/GuideSite.h"
#include "tests/support/HeapPeak.h"
#include "tests/web/HostilePages.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Seconds in a day. aWeekAgo goes back eight of these, one day past the seven-day span that the
// refresh-rule cases still treat as current.
constexpr double kDay = 86'400;  // s

// Run with the queues as manual executors and again on threads of their own, as in the program.
class WebArchiveServiceTest : public ::testing::TestWithParam<test::Queues> {
protected:
    // Loopback site that serves the guides; its request log lets tests count what was fetched.
    test::GuideSite guides;
    // Built for the queue mode of the current parameter, so every test runs once per mode.
    test::TestEnvironment env{GetParam()};

    // The stored refresh date, app version and language live here, and the service reads them.
    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }
    std::string url(const std::string& path) const { return guides.site.url(path); }

    // Lists only the top level of the caches folder. The error_code overload makes a missing
    // folder give an empty set instead of throwing.
    std::set<std::string> archiveFiles() const {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(foundation::cachesDirectory(), error)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // Refreshes every guide; the archives' bytes by file name.
    std::map<std::string, std::optional<std::string>> archiveEveryGuide() {
        // With no refresh date stored, the rule reports the cache as outdated, so this fetches
        // every guide and gives the baseline that later checks compare byte for byte.
        WebArchiveService::shared().updateGuidesCacheIfNeeded();
        test::settleTransfers(env);
        std::map<std::string, std::optional<std::string>> archived;
        // An unreadable file maps to nullopt, so a later comparison also notices a file that
        // disappears.
        for (const auto& name : archiveFiles()) archived[name] = foundation::readFile(foundation::cachesDirectory() / name);
        return archived;
    }
    // The refresh date is later compared for equality with this value, which needs now() to stay
    // put within a test, as the environment's clock does.
    static foundation::Date aWeekAgo() { return foundation::Date{foundation::Date::now().timeIntervalSince1970 - 8 * kDay}; }
    // A later start, with the cache more than a week old.
    void startAWeekLater() {
        // The date is written after the relaunch, so the next refresh in the new run reads the
        // eight-day-old date.
        env.relaunch();
        // Eight days back is more than a week, so the next updateGuidesCacheIfNeeded runs a full
        // refresh.
        defaults().setDate(SettingsKey::lastGuidesCacheUpdate, aWeekAgo());
    }
    // Only guide pages end in "/"; resources such as /css/guide.css do not, so this counts page
    // fetches alone.
    std::size_t pageRequests() const {
        std::size_t count = 0;
        for (const auto& path : guides.site.requested()) count += path.ends_with("/");
        return count;
    }
};

// Calls the static rule with a fixed now. Exactly 7 days is still current and 8 days is not. A
// future date counts as current, and so does a downgrade.
TEST_P(WebArchiveServiceTest, TheRefreshRuleComparesDateVersionTextAndLanguage) {
    const foundation::Date now{1'700'000'000};
    // A negative day count gives a date after now, as in the future-date case.
    auto ago = [&](double days) { return std::optional<foundation::Date>(foundation::Date{now.timeIntervalSince1970 - days * kDay}); };
    struct Case {
        const char* name;
        std::optional<foundation::Date> last;
        std::string stored, running, storedLanguage;
        bool outdated;
    };
    // Versions compare as text. In the 1.9.0 case, "1.10.0" sorts before "1.9.0" because '1' <
    // '9', so the running version is not newer and nothing is refreshed.
    const std::vector<Case> cases{
        {"never refreshed", std::nullopt, "", "1.5.0", "", true},
        {"6 days, same version", ago(6), "1.5.0", "1.5.0", "en", false},
        {"exactly 7 days", ago(7), "1.5.0", "1.5.0", "en", false},
        {"8 days", ago(8), "1.5.0", "1.5.0", "en", true},
        {"older version", ago(1), "1.4.0", "1.5.0", "en", true},
        {"downgrade", ago(1), "1.5.0", "1.4.0", "en", false},
        {"text order: 1.9.0 after 1.10.0", ago(1), "1.9.0", "1.10.0", "en", false},
        {"no stored version", ago(1), "", "1.0", "en", true},
        {"made in another language", ago(1), "1.5.0", "1.5.0", "de", true},
        {"date in the future", ago(-3), "1.5.0", "1.5.0", "en", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the last date, stored version, stored language, now, running version
        // and the current language, fixed to "en".
        EXPECT_EQ(WebArchiveService::isOutdated(c.last, c.stored, c.storedLanguage, now, c.running, "en"), c.outdated);
    }
}

// Registering the storyboard and creating the network service install the came-online handler. The
// satisfied status then starts the refresh without any direct call.
TEST_P(WebArchiveServiceTest, ComingOnlineArchivesAllFourteenGuidesAndRecordsTheRefresh) {
    registerGuidesStoryboard();
    NetworkService::shared();
    env.network().setStatus(network::Path::Status::satisfied);
    env.drain();  // the monitor's queue posts the refresh to the main queue
    test::settleTransfers(env);

    EXPECT_EQ(archiveFiles().size(), 14u);
    EXPECT_TRUE(archiveFiles().contains("$cache$guides.webarchive"));
    EXPECT_TRUE(archiveFiles().contains("$cache$pro-settings-explained.webarchive"));
    EXPECT_TRUE(archiveFiles().contains("$cache$calculator.webarchive"));
    // A completed refresh stores three things, the time, the running app version and the language,
    // and the rule reads all three on the next start.
    EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), foundation::Date::now());
    EXPECT_EQ(defaults().string(SettingsKey::lastGuidesCacheUpdateAppVersion), "1.5.0");
    EXPECT_EQ(defaults().string(SettingsKey::lastGuidesCacheUpdateLanguage), "en");

    // A day later the cache is current: nothing is fetched.
    const auto requests = guides.site.requested().size();
    // The date is now, and the version and language are unchanged, so isOutdated is false. No
    // request goes out, and only the up-to-date line is logged.
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    test::settleTransfers(env);
    EXPECT_EQ(guides.site.requested().size(), requests);
    EXPECT_TRUE(env.logged("📒 Guides cache up-to-date 👍. Last app version: 1.5.0 Last updated: 2023-11-14 22:13:20 +0000"));
    // Clears the static handler so that later tests get no refreshes from network changes.
    NetworkService::setCameOnlineHandler({});
}

// Passing nullopt for the guide marks a page read online rather than part of a refresh. The
// fragment is dropped from the stored URL, and the name comes from the last path segment.
TEST_P(WebArchiveServiceTest, AWrittenArchiveHasThePageAndItsResourcesUnderThePlatformsKeys) {
    WebArchiveService::shared().archive(url("/guides/common-mistakes/#anchor"), std::nullopt);
    test::settleTransfers(env);
    auto bytes = foundation::readFile(foundation::cachesDirectory() / "$cache$common-mistakes.webarchive");
    ASSERT_TRUE(bytes);
    // Binary property lists start with this magic.
    EXPECT_TRUE(bytes->starts_with("bplist00"));
    auto root = foundation::readPropertyList(*bytes);
    ASSERT_TRUE(root);
    const auto* main = (*root)["WebMainResource"].get<foundation::PropertyDictionary>();
    ASSERT_TRUE(main);
    EXPECT_EQ((*main).at("WebResourceURL"), foundation::PropertyValue(url("/guides/common-mistakes/")));
    EXPECT_EQ((*main).at("WebResourceMIMEType"), foundation::PropertyValue("text/html"));
    EXPECT_EQ((*main).at("WebResourceTextEncodingName"), foundation::PropertyValue("UTF-8"));
    EXPECT_TRUE((*main).contains("WebResourceFrameName"));
    const auto* data = (*main).at("WebResourceData").get<foundation::Data>();
    ASSERT_TRUE(data);
    // The main resource holds the page's bytes unchanged.
    EXPECT_EQ(std::string(data->begin(), data->end()), test::GuideSite::page("common-mistakes"));
    const auto* subresources = (*root)["WebSubresources"].get<foundation::PropertyArray>();
    ASSERT_TRUE(subresources);
    std::set<std::string> urls;
    for (const auto& resource : *subresources) {
        const auto* entry = resource.get<foundation::PropertyDictionary>();
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->contains("WebResourceData"));
        EXPECT_TRUE(entry->contains("WebResourceMIMEType"));
        urls.insert(*entry->at("WebResourceURL").get<std::string>());
    }
    // Four subresources, each with its data and MIME type: the stylesheet, two images and the
    // script the page links.
    EXPECT_EQ(urls, (std::set<std::string>{url("/css/guide.css"), url("/img/bg.png"), url("/img/photo.png"), url("/js/guide.js")}));
    // A page archived after reading counts for no refresh.
    EXPECT_FALSE(WebArchiveService::shared().archivingGuides.at(Guide::COMMON_MISTAKES));
}

// A 500 for one guide gives 13 archives and no refresh date. With no date, the next call is still
// due and completes the set, and only then is the date stored.
TEST_P(WebArchiveServiceTest, ThirteenOfFourteenPagesRecordNothingUntilTheLastOneArrives) {
    guides.site.set("/guides/calculator/", {500, "text/html", "down"});
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    test::settleTransfers(env);
    EXPECT_EQ(archiveFiles().size(), 13u);
    EXPECT_FALSE(defaults().object(SettingsKey::lastGuidesCacheUpdate));
    EXPECT_FALSE(WebArchiveService::shared().archivingGuides.at(Guide::CALCULATOR));

    guides.site.setHtml("/guides/calculator/", test::GuideSite::page("calculator"));
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    test::settleTransfers(env);
    EXPECT_EQ(archiveFiles().size(), 14u);
    EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), foundation::Date::now());
}

// hold() keeps the site from answering, so the first refresh stays under way during the second
// call.
TEST_P(WebArchiveServiceTest, ARefreshUnderWayIsNotStartedAgain) {
    guides.site.hold();
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    // Waiting for a first request makes sure the refresh has started before the second call.
    ASSERT_TRUE(guides.site.waitForRequests(1));
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    EXPECT_TRUE(WebArchiveService::shared().isRefreshing());
    guides.site.release();
    test::settleTransfers(env);
    // Fourteen page fetches in total show that the second call fetched nothing.
    EXPECT_EQ(pageRequests(), 14u);
    EXPECT_FALSE(WebArchiveService::shared().isRefreshing());
    EXPECT_TRUE(env.logged("📒 Guides cache refresh already under way; not started again"));
}

// The stored state looks current, but its language no longer matches the device's, so a refresh
// runs.
TEST_P(WebArchiveServiceTest, ACacheMadeInTheOldLanguageIsRefreshedAfterTheLanguageChanged) {
    // Refreshed earlier in this run, in English, after the picker chose German.
    defaults().setDate(SettingsKey::lastGuidesCacheUpdate, foundation::Date::now());
    defaults().setString(SettingsKey::lastGuidesCacheUpdateAppVersion, "1.5.0");
    defaults().setString(SettingsKey::lastGuidesCacheUpdateLanguage, "en");
    env.relaunch();
    // Set after the relaunch; the device's first preferred language decides which guides are
    // fetched.
    defaults().setDeviceValue("AppleLanguages", foundation::PropertyValue(foundation::PropertyArray{"de"}));
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    test::settleTransfers(env);
    // The German guides use other slugs and so other archive names. The calculator keeps its name.
    EXPECT_TRUE(archiveFiles().contains("$cache$guides-de.webarchive"));
    EXPECT_TRUE(archiveFiles().contains("$cache$pro-settings-erklaert.webarchive"));
    EXPECT_TRUE(archiveFiles().contains("$cache$calculator.webarchive"));
    EXPECT_EQ(defaults().string(SettingsKey::lastGuidesCacheUpdateLanguage), "de");
}

// The name is the last path segment without query or fragment, and percent escapes stay undecoded.
// An empty path gives "_", each character of ".." or "\..\" becomes "_", and anything longer is
// cut to maximumNameLength.
TEST_P(WebArchiveServiceTest, ArchiveNamesComeFromTheRawLastSegmentMadeSafe) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://x.org/guides/common-mistakes/?utm_source=vantelo&utm_medium=ios&utm_campaign=guides#a", "common-mistakes"},
        {"https://x.org/guides/pro-settings-explained", "pro-settings-explained"},
        {"https://x.org/", "_"},
        {"https://x.org", "_"},
        {"https://x.org/a/%2E%2E", "%2E%2E"},
        {"https://x.org/a/..", "__"},
        {"https://x.org/a/b%2Fc", "b%2Fc"},
        {"https://x.org/a/b\\..\\c", "b____c"},
        {"https://x.org/" + std::string(300, 'a'), std::string(WebArchiveService::maximumNameLength, 'a')},
    };
    for (const auto& [page, name] : cases) {
        SCOPED_TRACE(page);
        EXPECT_EQ(WebArchiveService::archiveName(page), name);
        // Whatever the segment, the archive file must sit directly in the caches folder.
        const auto file = WebArchiveService::shared().archiveFileURL(WebArchiveService::archiveName(page));
        EXPECT_EQ(file.parent_path(), foundation::cachesDirectory());
    }
}

// Another loopback site differs by port, and it is not even requested.
TEST_P(WebArchiveServiceTest, OnlyPagesOfTheSiteAreArchived) {
    test::LoopbackSite other;
    other.setHtml("/guides/common-mistakes/", "<html><title>look-alike</title></html>");
    WebArchiveService::shared().archive(other.url("/guides/common-mistakes/"), std::nullopt);
    test::settleTransfers(env);
    EXPECT_TRUE(other.requested().empty());
    EXPECT_TRUE(archiveFiles().empty());
}

// With neither the web view's address nor a URL, loadArchive logs and returns false. With a URL
// but no file yet, it logs the name looked for, which is the query-free segment.
TEST_P(WebArchiveServiceTest, LoadingAnArchiveIgnoresTheQueryAndPrefersTheWebViewsAddress) {
    auto webView = std::make_shared<web::WebView>();
    // Neither address: nothing to look for.
    EXPECT_FALSE(WebArchiveService::shared().loadArchive(*webView, std::nullopt));
    EXPECT_TRUE(env.logged("No URL for unarchiving found!"));
    const std::string page = url("/guides/common-mistakes/?utm_source=vantelo&utm_medium=ios&utm_campaign=guides");
    EXPECT_FALSE(WebArchiveService::shared().loadArchive(*webView, page));
    EXPECT_TRUE(env.logged("No archive for URL common-mistakes"));

    WebArchiveService::shared().archive(page, std::nullopt);
    test::settleTransfers(env);
    ASSERT_TRUE(WebArchiveService::shared().loadArchive(*webView, page));
    // Loading finishes on the queue, so the document exists only after draining.
    env.drain();
    ASSERT_TRUE(webView->document());
    // The document keeps the address it was asked for, query included, while the web view's URL is
    // the archive file.
    EXPECT_EQ(webView->document()->archivedURL, page);
    EXPECT_TRUE(webView->url()->ends_with("/$cache$common-mistakes.webarchive"));
}

TEST_P(WebArchiveServiceTest, AForeignFileInTheCachesFolderLoadsNothing) {
    std::filesystem::create_directories(foundation::cachesDirectory());
    // Non-plist bytes under exactly the name the service would use.
    ASSERT_TRUE(foundation::writeFileAtomically(foundation::cachesDirectory() / "$cache$common-mistakes.webarchive",
                                                "not a property list"));
    auto webView = std::make_shared<web::WebView>();
    // Read off the main queue, it fails the navigation: the guide view shows its offline view
    // instead of an empty page.
    EXPECT_TRUE(WebArchiveService::shared().loadArchive(*webView, url("/guides/common-mistakes/")));
    env.drain();
    EXPECT_FALSE(webView->document());
    EXPECT_TRUE(env.logged("WebView: " + (foundation::cachesDirectory() / "$cache$common-mistakes.webarchive").string() +
                           " is not a web archive"));
}

// The first call writes a good archive. The second is redirected to a page on another port, and
// the good archive must survive unchanged.
TEST_P(WebArchiveServiceTest, ARedirectToAnotherSiteIsNotArchivedAndTheOldArchiveStays) {
    const auto file = foundation::cachesDirectory() / "$cache$common-mistakes.webarchive";
    WebArchiveService::shared().archive(url("/guides/common-mistakes/"), Guide::COMMON_MISTAKES);
    test::settleTransfers(env);
    const auto before = foundation::readFile(file);
    ASSERT_TRUE(before);

    // A captive portal answers for the site.
    test::LoopbackSite portal;
    portal.setHtml("/login", "<html><head><title>Sign in</title><script src=\"/steal.js\"></script></head></html>");
    guides.site.set("/guides/common-mistakes/", {302, "text/html", portal.url("/login")});
    WebArchiveService::shared().archive(url("/guides/common-mistakes/"), Guide::COMMON_MISTAKES);
    test::settleTransfers(env);
    EXPECT_EQ(foundation::readFile(file), before);
    // The redirect itself reaches the portal once, but the portal's script is never requested,
    // because archiving stops before resources are gathered.
    EXPECT_EQ(portal.requested(), std::vector<std::string>{"/login"}) << "nothing of the portal's page is fetched";
    EXPECT_TRUE(env.logged("ARCHIVE ERROR not archived: " + url("/guides/common-mistakes/") + ": redirected to " +
                           portal.url("/login") + ", another site"));
}

// The baseline archives are made first. Each round then ages the cache and sends every guide to a
// login page, and no file or date may change.
TEST_P(WebArchiveServiceTest, AGuideThatRedirectsOutsideTheGuidesKeepsItsArchiveAndTheRefreshDate) {
    const auto archived = archiveEveryGuide();
    ASSERT_EQ(archived.size(), 14u);

    // The site asks for a sign-in: its guides lead to its login page, directly or by way of
    // another host and port that sends the reader back to the site's login page.
    guides.site.setHtml("/portal/login/", "<html><head><title>Sign in</title></head><body>Sign in</body></html>");
    test::LoopbackSite sso;
    sso.set("/authorize", {302, "text/html", url("/portal/login/")});
    // The target is either the site's login page itself or another origin that redirects back to
    // it.
    for (const auto& [detour, target] : {std::pair{"directly", url("/portal/login/")}, std::pair{"by way of another origin", sso.url("/authorize")}}) {
        SCOPED_TRACE(detour);
        startAWeekLater();
        // guideUrl minus the site's root gives the path on the loopback site.
        for (Guide guide : allGuides) guides.site.set(guideUrl(guide).substr(guides.site.root().size()), {302, "text/html", target});
        WebArchiveService::shared().updateGuidesCacheIfNeeded();
        test::settleTransfers(env);
        for (const auto& [name, bytes] : archived) EXPECT_EQ(foundation::readFile(foundation::cachesDirectory() / name), bytes) << name;
        EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), aWeekAgo());
        EXPECT_FALSE(WebArchiveService::shared().archivingGuides.at(Guide::COMMON_MISTAKES));
        // The log lists every hop. The direct case has two hops, the other three with the other
        // origin in the middle.
        EXPECT_TRUE(env.logged("ARCHIVE ERROR not archived: " + url("/guides/common-mistakes/") + ": came by way of " +
                               url("/guides/common-mistakes/") + " -> " +
                               (target == url("/portal/login/") ? "" : target + " -> ") + url("/portal/login/") +
                               ", not a page to keep"));

        // Offline the guide is still the guide.
        auto webView = std::make_shared<web::WebView>();
        ASSERT_TRUE(WebArchiveService::shared().loadArchive(*webView, url("/guides/common-mistakes/")));
        env.drain();
        // The loaded archive is still the guide, since the page title is the guide's slug.
        EXPECT_EQ(webView->title(), "common-mistakes");
    }
}

// A redirect that stays under /guides/ is accepted. The archive keeps the requested name, so
// loading common-mistakes shows the page it moved to.
TEST_P(WebArchiveServiceTest, AGuideMovedWithinTheGuidesIsArchivedAsTheViewShowsIt) {
    guides.site.set("/guides/common-mistakes/", {301, "text/html", url("/guides/mistakes-to-avoid/")});
    guides.site.setHtml("/guides/mistakes-to-avoid/", test::GuideSite::page("mistakes-to-avoid"));
    WebArchiveService::shared().updateGuidesCacheIfNeeded();
    test::settleTransfers(env);
    EXPECT_EQ(archiveFiles().size(), 14u);
    EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), foundation::Date::now());
    auto webView = std::make_shared<web::WebView>();
    ASSERT_TRUE(WebArchiveService::shared().loadArchive(*webView, url("/guides/common-mistakes/")));
    env.drain();
    EXPECT_EQ(webView->title(), "mistakes-to-avoid");
}

// Each reply fails one content check. In each case the archives from the baseline must stay
// byte-identical and the refresh date eight days old.
TEST_P(WebArchiveServiceTest, AReplyThatIsNotAPageKeepsTheArchivesAndTheRefreshDate) {
    const auto archived = archiveEveryGuide();
    ASSERT_EQ(archived.size(), 14u);

    std::string noise(4096, '\0');
    // Bytes from a fixed arithmetic formula, the same on every run.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 11);
    // A page of more elements than a page may have: one whose tree would cost some hundred MB.
    std::string dense = "<html><head><title>dense</title></head><body>";
    while (dense.size() < web::maximumResponseBytes - 8) dense += "<p>";
    // Each case pairs a reply with the reason the log must give for the calculator guide.
    const struct {
        const char* name;
        test::LoopbackSite::Page reply;
        std::string problem;
    } cases[] = {
        {"random bytes as a page", {200, "text/html", noise}, "not UTF-8 text"},
        {"random bytes", {200, "application/octet-stream", noise}, "not an HTML page (application/octet-stream)"},
        {"a page past the element bound", {200, "text/html", dense},
         "more than " + std::to_string(web::maximumHtmlElements) + " elements"},
        // Pages built against the parser: what it would have read of them is not the page.
        {"a form feed before a quote", {200, "text/html", test::hostile::formFeedAttributes(web::maximumHtmlAttributesPerTag, false)},
         "a tag with more than " + std::to_string(web::maximumHtmlAttributesPerTag) + " attributes"},
        {"processing instructions", {200, "text/html", test::hostile::repeated("<?a>", web::maximumResponseBytes)},
         "more than " + std::to_string(web::maximumHtmlElements) + " elements"},
        {"255 divisions", {200, "text/html", test::hostile::nested(255)},
         "elements nested more than " + std::to_string(web::maximumHtmlDepth) + " deep"},
        {"50 000 divisions", {200, "text/html", test::hostile::nested(50'000)},
         "elements nested more than " + std::to_string(web::maximumHtmlDepth) + " deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAWeekLater();
        // Every guide gets the same bad reply; the log check below names just the calculator.
        for (Guide guide : allGuides) guides.site.set(guideUrl(guide).substr(guides.site.root().size()), c.reply);
        WebArchiveService::shared().updateGuidesCacheIfNeeded();
        test::settleTransfers(env);
        for (const auto& [name, bytes] : archived) EXPECT_EQ(foundation::readFile(foundation::cachesDirectory() / name), bytes) << name;
        EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), aWeekAgo());
        EXPECT_FALSE(WebArchiveService::shared().archivingGuides.at(Guide::CALCULATOR));
        EXPECT_TRUE(env.logged("ARCHIVE ERROR not archived: " + url("/guides/calculator/") + ": " + c.problem));
    }
}

// The archive is written without the resources that could not be had; the log says each of them.
TEST_P(WebArchiveServiceTest, EachResourceLeftOutOfAWrittenArchiveIsLoggedWithItsReason) {
    // The first bytes of a gzip member and no more: a body cut short.
    const std::string cutShort("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x2b\xc8", 12);
    // A gzip body that ends too soon and a 404 are both left out, yet the page is still archived,
    // and each omission is logged with its reason.
    guides.site.set("/img/photo.png", {200, "image/png", cutShort, {{"Content-Encoding", "gzip"}}});
    guides.site.set("/js/guide.js", {404, "text/plain", "gone"});
    WebArchiveService::shared().archive(url("/guides/common-mistakes/"), std::nullopt);
    test::settleTransfers(env);
    ASSERT_TRUE(archiveFiles().contains("$cache$common-mistakes.webarchive"));
    EXPECT_TRUE(env.logged("ARCHIVE LEFT OUT request failed: " + url("/img/photo.png") +
                           ": encoded as gzip: the encoded body is cut short"));
    EXPECT_TRUE(env.logged("ARCHIVE LEFT OUT request failed: " + url("/js/guide.js") + ": status 404"));
}

// While the site holds its answers, exactly maximumConcurrentBuilds builds and URL tasks run, so
// the other guides wait instead of being queued as tasks.
TEST_P(WebArchiveServiceTest, ARefreshRunsAFewBuildsAtATime) {
    guides.site.hold();
    auto& service = WebArchiveService::shared();
    service.updateGuidesCacheIfNeeded();
    ASSERT_TRUE(guides.site.waitForRequests(WebArchiveService::maximumConcurrentBuilds));
    EXPECT_EQ(service.buildsUnderWay(), WebArchiveService::maximumConcurrentBuilds);
    EXPECT_EQ(foundation::URLSession::shared().runningTaskCount(), WebArchiveService::maximumConcurrentBuilds);
    guides.site.release();
    test::settleTransfers(env);
    EXPECT_EQ(archiveFiles().size(), 14u);
    EXPECT_EQ(pageRequests(), 14u);
    // After all 14 finish, no build is counted and no bytes are held.
    EXPECT_EQ(service.buildsUnderWay(), 0u);
    EXPECT_EQ(service.heldBytes(), 0u);
}

// Runs only where HeapPeak can measure. The peak is written to the test report through
// RecordProperty and must stay within maximumRefreshBytes.
TEST_P(WebArchiveServiceTest, ARefreshOfLargeAndElementDensePagesAndImagesHoldsWhatItsBoundSays) {
    if (!test::HeapPeak::available()) GTEST_SKIP() << "the heap is measured in the sanitized build only";
    // Every guide is a large page of as many elements as a page may have, of the kind whose tree
    // costs most, showing more photographs of the largest size an answer may have than an archive
    // holds: each build fills its archive to the limit, and each page's tree is as large as any.
    std::string images;
    for (int i = 0; i < 6; ++i) {
        const std::string image = "/img/large-" + std::to_string(i) + ".jpg";
        // Each image is just under the largest answer allowed, and six of them exceed what an
        // archive may hold.
        guides.site.set(image, {200, "image/jpeg", std::string(web::maximumResponseBytes - 4096, 'p')});
        images += "<img src=\"" + image + "\">";
    }
    // 256 KiB of text, placed six times in every page.
    const std::string text(256 * 1024, 't');
    for (Guide guide : allGuides) {
        std::string body = "<html><head><title>" + name(guide) + "</title></head><body>" + images;
        for (int i = 0; i < 6; ++i) body += "<p>" + text + "</p>";
        for (std::size_t i = 40; i < web::maximumHtmlElements; ++i) body += "<i>a</i>";
        guides.site.setHtml(guideUrl(guide).substr(guides.site.root().size()), body + "</body></html>");
    }
    auto& service = WebArchiveService::shared();
    std::size_t peak = 0;
    {
        // The heap peak is measured only inside this scope, which covers the whole refresh.
        test::HeapPeak heap;
        service.updateGuidesCacheIfNeeded();
        test::settleTransfers(env);
        peak = heap.bytes();
    }
    RecordProperty("heldAtMostBytes", std::to_string(peak));
    EXPECT_EQ(archiveFiles().size(), 14u);
    for (const auto& name : archiveFiles()) {
        const auto size = std::filesystem::file_size(foundation::cachesDirectory() / name);
        // More than three full-size images but no more than maximumArchiveBytes: archives fill up
        // to the limit and are cut there.
        EXPECT_GT(size, 3 * web::maximumResponseBytes) << name;
        EXPECT_LE(size, web::maximumArchiveBytes) << name;
    }
    EXPECT_LE(peak, WebArchiveService::maximumRefreshBytes) << "held at most " << peak / (1024 * 1024) << " MiB";
    EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), foundation::Date::now());
}

// Termination must cancel the held refresh and the separate page archive, with nothing written
// afterwards.
TEST_P(WebArchiveServiceTest, TheEndOfTheProgramCancelsTheRefreshAndWritesNothing) {
    guides.site.hold();
    auto& service = WebArchiveService::shared();
    service.updateGuidesCacheIfNeeded();
    ASSERT_TRUE(guides.site.waitForRequests(WebArchiveService::maximumConcurrentBuilds));
    // A page read online is being archived too.
    service.archive(url("/guides/common-mistakes/"), std::nullopt);
    // maximumConcurrentBuilds + 1 page requests, and the later check expects 4. So the refresh
    // runs three builds and, with the read page, four are under way, while 14 − 3 = 11 guides
    // wait, as the log says.
    ASSERT_TRUE(guides.site.waitForRequests(WebArchiveService::maximumConcurrentBuilds + 1));

    ui::Application::shared().terminate(0);
    EXPECT_FALSE(service.isRefreshing());
    EXPECT_EQ(service.buildsUnderWay(), 0u);
    EXPECT_EQ(service.heldBytes(), 0u);
    // Every transfer is stopped at once, though the site never answers.
    EXPECT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
    EXPECT_TRUE(env.logged("📒 Archiving cancelled: 4 under way, 11 waiting"));

    guides.site.release();
    test::settleTransfers(env);
    // Moves the clock past the build time limit, so no late timer or answer can still write an
    // archive.
    env.advanceBy(web::maximumBuildSeconds + 1);
    EXPECT_TRUE(archiveFiles().empty()) << "no archive, whole or partial";
    EXPECT_FALSE(defaults().object(SettingsKey::lastGuidesCacheUpdate));
    EXPECT_EQ(pageRequests(), 4u) << "the waiting guides were not started";
}

// QueuesName names each run after its queue mode.
INSTANTIATE_TEST_SUITE_P(Queues, WebArchiveServiceTest, ::testing::Values(test::Queues::manual, test::Queues::threads),
                         test::QueuesName());

}  // namespace
}  // namespace vantelo
