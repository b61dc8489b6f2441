/*
 * Exercises the guide web view screen from the Main storyboard against a loopback copy of the site
 * provided by GuideSite. It covers loading online and archiving afterwards, the navigation rules,
 * redirects and links leaving the guides, and the five-second no-progress time-out. It also covers
 * showing archives offline with their size and origin checks, the script message handlers, and
 * closing the screen. The fixture presents the screen over an empty root view in a key window.
 * Every test runs twice, once with manually driven queues and once on threads, so the tests wait
 * through settleTransfers, drain and advanceBy rather than on any order of threads.
 */
#include "vantelo/guides/ModalWebviewViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/MailTransport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/PathMonitor.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "platform/web/WebArchive.h"
#include "platform/web/WebArchiveLimits.h"
#include "tests/guides/GuideSite.h"
#include "tests/support/KeyWindow.h"
#include "tests/web/ArchiveOfSize.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/guides/WebArchiveService.h"
#include "vantelo/main/Alerts.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ReturnedToMainDelegate.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using Decision = ModalWebviewViewController::Decision;

// Opens the guide web view over a root screen, as the main screen and the settings do.
// Run with the queues as manual executors and again on threads of their own, as in the program.
class ModalWebviewTest : public ::testing::TestWithParam<test::Queues> {
protected:
    // Registers the interfaces and shows an empty root screen, which each test later presents the
    // guide screen over.
    ModalWebviewTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerGuidesStoryboard();
        // NetworkService::setCameOnlineHandler({}) installs an empty handler, so coming online
        // starts nothing.
        NetworkService::setCameOnlineHandler({});  // no cache refresh in these tests
        test::usePhoneScreen();
        root = std::make_shared<ui::ViewController>();
        window = test::showInKeyWindow(root);
        env.drain();
    }
    // The site is released first so held requests can finish. The screen is then dismissed and its
    // references dropped before settleTransfers lets the remaining transfers and archive builds
    // end.
    ~ModalWebviewTest() override {
        guides.site.release();
        if (root->presentedViewController()) root->dismiss(false);
        env.advanceBy(1);
        test::closeKeyWindow(window);
        screen.reset();
        root.reset();
        test::settleTransfers(env);
    }

    // Calling NetworkService::shared() creates the service before the status change, so it is
    // there to see the satisfied status.
    void goOnline() {
        NetworkService::shared();
        env.network().setStatus(network::Path::Status::satisfied);
        env.drain();
        ASSERT_TRUE(NetworkService::shared().connected);
    }
    // A fresh screen is instantiated each time, and initialGuide and guideHash are set before it
    // is presented.
    void open(Guide guide, std::optional<GuideHash> hash = std::nullopt) {
        screen = ui::Storyboard::named("Main")->instantiate<ModalWebviewViewController>("ModalWebviewViewController");
        screen->initialGuide = guide;
        screen->guideHash = hash;
        root->present(screen, false);
        env.drain();
    }
    web::WebView& webView() const { return *screen->webView; }
    std::string url(const std::string& path) const { return guides.site.url(path); }
    // Guide pages are expected at their site address followed by GUIDE_QUERY.
    std::string pageURL(const std::string& path) const { return url(path) + GUIDE_QUERY; }
    bool tracked(const std::string& line) const {
        for (const auto& logged : env.logLines()) {
            if (logged.find("-> EVENT: " + line) != std::string::npos) return true;
        }
        return false;
    }
    // True only when the view's URL names that guide's cache file and a document is loaded, so a
    // load of the archive that has not finished does not count.
    bool showsArchiveOf(const std::string& name) const {
        return webView().url() && webView().url()->ends_with("/$cache$" + name + ".webarchive") && webView().document();
    }
    // Archives one site page through the shared service and waits until its transfers and its
    // build are done.
    void archive(const std::string& path) {
        WebArchiveService::shared().archive(url(path), std::nullopt);
        test::settleTransfers(env);
    }

    // Declared before env, as GuideSite requires, so the site and its environment variables exist
    // when the environment reads the configuration and outlive the environment.
    test::GuideSite guides;
    test::TestEnvironment env{GetParam()};
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ModalWebviewViewController> screen;
};

// The site holds its answer so the loading state can be inspected. The current URL already carries
// the anchor, the spinner runs and isLoadingNewPage is set. After release the page is shown,
// hasSeenGuides is set, the page is archived into the caches folder and "Article displayed" is
// logged.
TEST_P(ModalWebviewTest, OnlineTheGuideIsReadFromTheSiteAndArchivedAfterwards) {
    goOnline();
    // The site holds its answer until the state while loading has been looked at.
    guides.site.hold();
    open(Guide::PRO_SETTINGS, GuideHash::LATCHING_HOLD);
    // Waiting until the request reaches the site ensures the load has started before its state is
    // read.
    ASSERT_TRUE(guides.site.waitForRequests(1));
    env.drain();
    EXPECT_EQ(screen->currentURL, pageURL("/guides/pro-settings-explained/") + "#latching-hold-mode");
    EXPECT_TRUE(screen->activityIndicator->isAnimating());
    EXPECT_TRUE(screen->isLoadingNewPage);
    guides.site.release();
    test::settleTransfers(env);

    EXPECT_EQ(webView().title(), "pro-settings-explained");
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
    EXPECT_TRUE(screen->offlineView->isHidden());
    EXPECT_FALSE(screen->isLoadingNewPage);
    EXPECT_TRUE(foundation::UserDefaults::standard().boolValue(SettingsKey::hasSeenGuides));
    EXPECT_TRUE(std::filesystem::exists(foundation::cachesDirectory() / "$cache$pro-settings-explained.webarchive"));
    EXPECT_TRUE(tracked("Article displayed"));

    // The page script: once, in every frame, and the six handlers.
    const auto& controller = *webView().configuration().userContentController;
    // There must be exactly one user script, injected into every frame rather than the main frame
    // only. It ends with the console capture that posts to logHandler, and six message handlers
    // are registered.
    ASSERT_EQ(controller.userScripts().size(), 1u);
    EXPECT_FALSE(controller.userScripts()[0].forMainFrameOnly);
    EXPECT_TRUE(controller.userScripts()[0].source.ends_with(
        "\nfunction captureLog(msg) { window.webkit.messageHandlers.logHandler.postMessage(msg); } \n"
        "window.console.log = captureLog;\nconsole.log(\"JS Script on start executed\");"));
    EXPECT_EQ(controller.scriptMessageHandlerNames().size(), 6u);
    // The state script ran at commit and finish, for the page the guide was opened on.
    EXPECT_TRUE(webView().evaluatedScripts().back().find("\"isDirect\", true") != std::string::npos);

    // Late progress of a finished page arms no time-out: the page stays.
    webView().reportProgress(0.7);
    env.drain();
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
    env.advanceBy(6);
    EXPECT_EQ(webView().url(), pageURL("/guides/pro-settings-explained/") + "#latching-hold-mode");
    EXPECT_FALSE(showsArchiveOf("pro-settings-explained"));
    EXPECT_TRUE(screen->offlineView->isHidden());
}

// decide() takes the target URL and whether it is for the main frame. Main-frame guide pages and
// the guide's own archive file are allowed with a haptic. Other pages of the site open through the
// site handler, and foreign main-frame pages open in the system browser. Subframes are allowed
// only for blank, srcdoc and the video host with its www form. Look-alike hosts, a guide path
// hidden in a query, an archive name on another host or folder, and a data URL are all refused.
TEST_P(ModalWebviewTest, NavigationRulesKeepTheReaderInTheGuides) {
    goOnline();
    open(Guide::GUIDE_OVERVIEW);
    const std::string site = guides.site.root();
    // The file URL of a guide's archive in the caches folder, built the same way the service
    // builds it.
    const std::string cache = WebArchiveService::fileURL(foundation::cachesDirectory() / "$cache$common-mistakes.webarchive");
    struct Case {
        std::optional<std::string> url;
        bool mainFrame;
        Decision decision;
    };
    const std::vector<Case> cases{
        {std::nullopt, true, Decision::allow},
        {site + "/guides/x/", true, Decision::allowWithHaptic},
        {site + "/guides-de/", true, Decision::allowWithHaptic},
        {cache, true, Decision::allowWithHaptic},
        {"https://videos.example/embed/1", false, Decision::allow},
        {"https://www.videos.example/embed/1", false, Decision::allow},
        {"about:blank", false, Decision::allow},
        {"about:srcdoc", false, Decision::allow},
        {site + "/shop/", true, Decision::cancelOpenSite},
        {site + "/files/a.pdf", true, Decision::cancelOpenSite},
        {"https://other.example/x", true, Decision::cancelOpenSystem},
        // Look-alikes of the site and the hosts let through.
        {"http://127.0.0.1.evil.example/guides/x/", true, Decision::cancelOpenSystem},
        {"https://videos.example.evil.example/embed/1", false, Decision::cancel},
        {"https://evilvideos.example/embed/1", false, Decision::cancel},
        {site + "/shop/?r=/guides", true, Decision::cancelOpenSite},
        {"https://evil.example/$cache$common-mistakes.webarchive", true, Decision::cancelOpenSystem},
        {"file:///tmp/$cache$common-mistakes.webarchive", true, Decision::cancelOpenSystem},
        {"data:text/html,about:blank", true, Decision::cancelOpenSystem},
        // A frame the page embeds never opens the browser.
        {"https://other.example/widget", false, Decision::cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.value_or("no URL"));
        EXPECT_EQ(screen->decide(c.url, c.mainFrame), c.decision);
    }
}

// The guide's page answers with a 302 to a page outside the guides, either directly on the site or
// through another loopback origin. The view must never show the sign-in page, must open exactly
// one URL outside the app and must not archive the guide. What opens is the first hop the view
// refuses: on the site, the target with the campaign query added; through another origin, that
// origin's address unchanged.
TEST_P(ModalWebviewTest, AGuideThatRedirectsOutsideTheGuidesIsOpenedOutsideAndNeverShown) {
    guides.site.setHtml("/portal/login/", "<html><head><title>Sign in</title></head><body></body></html>");
    test::LoopbackSite sso;
    sso.set("/authorize", {302, "text/html", url("/portal/login/")});
    struct Case {
        const char* detour;
        std::string target;  // where the guide sends the reader
        std::string opened;  // what opens outside: the first address the view lets go of
    };
    const std::vector<Case> cases{
        {"directly", url("/portal/login/"), url("/portal/login/?utm_source=vantelo&utm_medium=ios&utm_campaign=guides")},
        {"by way of another origin", sso.url("/authorize"), sso.url("/authorize")},
    };
    goOnline();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detour);
        const auto& opened = ui::Application::shared().openedURLs();
        const auto before = opened.size();
        // Each case replaces the guide's answer before opening, so its redirect applies to that
        // case only.
        guides.site.set("/guides/common-mistakes/", {302, "text/html", c.target});
        open(Guide::COMMON_MISTAKES);
        test::settleTransfers(env);
        EXPECT_NE(webView().title(), "Sign in");
        ASSERT_EQ(opened.size(), before + 1);
        EXPECT_TRUE(opened.back().starts_with(c.opened)) << opened.back();
        EXPECT_FALSE(std::filesystem::exists(foundation::cachesDirectory() / "$cache$common-mistakes.webarchive"));
        // Dismissed so the next case presents a fresh screen.
        root->dismiss(false);
        env.advanceBy(1);
    }
}

// The page embeds a frame of another origin and links to a shop page, a PDF and another origin.
// The frame must never load, and nothing opens when the page loads. Each activated link opens
// outside the app, the site's links with the campaign query and the foreign one unchanged, while
// the page itself stays.
TEST_P(ModalWebviewTest, LinksOutsideTheGuidesOpenOutsideAndForeignFramesStayOut) {
    goOnline();
    test::LoopbackSite other;
    other.setHtml("/widget", "<html><title>widget</title></html>");
    guides.site.setHtml("/guides/common-mistakes/",
                        "<html><title>mistakes</title><body><iframe src=\"" + other.url("/widget") +
                            "\"></iframe><a href=\"/shop/\">shop</a><a href=\"/files/guide.pdf\">pdf</a>"
                            "<a href=\"" + other.url("/x") + "\">other</a></body></html>");
    open(Guide::COMMON_MISTAKES);
    test::settleTransfers(env);
    ASSERT_EQ(webView().title(), "mistakes");
    EXPECT_TRUE(webView().loadedFrames().empty());
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());

    for (const std::string& link : {std::string("/shop/"), std::string("/files/guide.pdf"), other.url("/x")}) {
        webView().activateLink(link);
        env.drain();
    }
    test::settleTransfers(env);
    const auto& opened = ui::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].starts_with(url("/shop/?utm_source=vantelo&utm_medium=ios&utm_campaign=guides"))) << opened[0];
    // For the PDF link only the presence of a query after the path is checked, not its exact
    // parameters.
    EXPECT_TRUE(opened[1].starts_with(url("/files/guide.pdf?"))) << opened[1];
    EXPECT_EQ(opened[2], other.url("/x"));
    EXPECT_EQ(webView().title(), "mistakes");
}

// Four progress reports four seconds apart keep the load going for sixteen seconds. Five seconds
// with no report then show the offline view, because no archive exists, stop the spinner and log
// the time-out. Retry starts a new navigation with the time-out armed again, so five more silent
// seconds show the offline view once more.
TEST_P(ModalWebviewTest, FiveSecondsWithoutProgressShowTheOfflineViewWhenThereIsNoArchive) {
    goOnline();
    guides.site.hold();
    open(Guide::COMMON_MISTAKES);
    ASSERT_TRUE(guides.site.waitForRequests(1));
    // A steady trickle of progress keeps the page loading.
    for (int i = 0; i < 4; ++i) {
        env.advanceBy(4);
        webView().reportProgress(0.2 + 0.1 * i);
        env.drain();
    }
    EXPECT_TRUE(screen->offlineView->isHidden());
    EXPECT_TRUE(screen->isLoadingNewPage);
    env.advanceBy(5);
    EXPECT_FALSE(screen->offlineView->isHidden());
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
    EXPECT_FALSE(screen->disableTimeout);
    EXPECT_TRUE(env.logged("WebView | TIMEOUT: Didn't receive anything for the last 5 seconds!"));

    // Retry arms the time-out again on its navigation.
    window->tap(*screen->retryButton);
    env.drain();
    EXPECT_TRUE(screen->offlineView->isHidden());
    EXPECT_TRUE(screen->activityIndicator->isAnimating());
    env.advanceBy(5);
    EXPECT_FALSE(screen->offlineView->isHidden());
}

// With an archive made first, the held load times out between 4.9 and 5.1 seconds and switches to
// the archive instead of the offline view.
TEST_P(ModalWebviewTest, FiveSecondsWithoutProgressShowTheArchive) {
    goOnline();
    archive("/guides/common-mistakes/");
    // The request count is taken after archiving, so the wait below is for the screen's own
    // request.
    const auto asked = guides.site.requested().size();
    guides.site.hold();
    open(Guide::COMMON_MISTAKES);
    ASSERT_TRUE(guides.site.waitForRequests(asked + 1));
    // 4.9 seconds is just short of the time-out; the 0.2 seconds that follow cross it.
    env.advanceBy(4.9);
    EXPECT_FALSE(showsArchiveOf("common-mistakes"));
    env.advanceBy(0.2);
    env.drain();
    EXPECT_TRUE(showsArchiveOf("common-mistakes"));
    EXPECT_TRUE(screen->offlineView->isHidden());
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
    // The archive's own navigation neither arms a time-out nor changes the current page.
    EXPECT_EQ(screen->currentURL, pageURL("/guides/common-mistakes/"));
    // Ten more seconds with no progress leave the archive in place, so loading it armed no
    // time-out of its own.
    env.advanceBy(10);
    EXPECT_TRUE(showsArchiveOf("common-mistakes"));
}

// Archives a guide while online, then goes offline before opening it. The archive must show at
// once without the offline view and count as an article displayed. The caches folder must still
// hold exactly that one file.
TEST_P(ModalWebviewTest, OfflineTheArchiveIsShownAtOnce) {
    {
        goOnline();
        archive("/guides/how-to-calibrate-vantelo/");
    }
    env.network().setStatus(network::Path::Status::unsatisfied);
    env.drain();
    ASSERT_FALSE(NetworkService::shared().connected);
    open(Guide::CALIBRATE_VANTELO);
    env.drain();
    EXPECT_TRUE(showsArchiveOf("how-to-calibrate-vantelo"));
    EXPECT_TRUE(tracked("Article displayed"));
    env.advanceBy(10);
    EXPECT_TRUE(showsArchiveOf("how-to-calibrate-vantelo"));
    EXPECT_TRUE(screen->offlineView->isHidden());
    // The archive was not archived again from itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(foundation::cachesDirectory()), {}), 1);
}

// Messages from the guide's main frame are acted on. The PDF listener logs an event and gives one
// impact haptic, and the console log handler gives none. Messages from a subframe of the site, or
// from a main frame of another origin, are ignored. A body that is not text is logged and taken as
// empty, and going back with no history reloads the guide's first page.
TEST_P(ModalWebviewTest, ScriptMessagesAreTakenOnlyFromTheGuidesMainFrame) {
    goOnline();
    open(Guide::DIFFUSER_REQUIRED);
    test::settleTransfers(env);
    auto& haptics = ui::HapticRecorder::shared();
    const auto before = haptics.count(ui::HapticKind::impact);

    ASSERT_TRUE(webView().postScriptMessage("pdfDownloadListener", foundation::PropertyValue("manual")));
    ASSERT_TRUE(webView().postScriptMessage("logHandler", foundation::PropertyValue("done app init")));
    env.drain();
    EXPECT_TRUE(tracked("PDF Download"));
    EXPECT_EQ(haptics.count(ui::HapticKind::impact), before + 1);  // none for the console

    // An embedded frame, or a page of another origin in the main frame, is not listened to.
    web::FrameInfo frame{false, web::originOf(url("/"))};
    ASSERT_TRUE(webView().postScriptMessage("getAccessoryListener", foundation::PropertyValue(""), frame));
    web::FrameInfo foreign{true, web::originOf("https://evil.example/")};
    ASSERT_TRUE(webView().postScriptMessage("getAccessoryListener", foundation::PropertyValue(""), foreign));
    env.drain();
    EXPECT_FALSE(tracked("Get Accessory pressed"));
    EXPECT_EQ(haptics.count(ui::HapticKind::impact), before + 1);

    // A body that is no text does not stop anything.
    ASSERT_TRUE(webView().postScriptMessage("pdfDownloadListener", foundation::PropertyValue(foundation::PropertyArray{1, 2})));
    env.drain();
    EXPECT_TRUE(env.logged("WebView | The body of pdfDownloadListener is no text; taken as empty"));

    // Back with an empty history reloads the guide's first page.
    ASSERT_TRUE(webView().postScriptMessage("goBackListener", foundation::PropertyValue("")));
    env.drain();
    EXPECT_TRUE(env.logged("WebView | Backlist is empty. Will load initial URL"));
    // The test accepts either way of keeping the time-out out of the reload: disableTimeout set,
    // or time-out handling turned off.
    EXPECT_TRUE(screen->disableTimeout || !screen->timeoutHandlingEnabled);
    test::settleTransfers(env);
    EXPECT_EQ(webView().url(), pageURL("/guides/diffuser-required/"));
}

// A RecordingMailTransport is made current before the composer is created. The page's support
// button opens the support sheet, and its contact action opens a composer whose subject is built
// from the title passed in the message.
TEST_P(ModalWebviewTest, ThePagesSupportButtonOffersTheSupportSheetAboutTheArticle) {
    auto transport = std::make_shared<mail::RecordingMailTransport>();
    mail::MailTransport::setCurrent(transport);
    goOnline();
    open(Guide::DIFFUSER_REQUIRED);
    test::settleTransfers(env);
    ASSERT_TRUE(webView().postScriptMessage("supportButtonListener", foundation::PropertyValue("Diffuser required")));
    env.drain();
    auto sheet = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), foundation::localized("settings.pro_support.button"));
    ASSERT_TRUE(sheet->tapAction(foundation::localized("settings.pro_support.action_sheet.contact.button")));
    env.advanceBy(1);
    auto composer = std::dynamic_pointer_cast<mail::MailComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->mail().subject, Alerts::supportSubject("Diffuser required"));
}

// The page script sets lang and version (from VANTELO_APP_VERSION) as double-quoted JSON strings
// and contains no single quote anywhere. isDirect is a bare true for the guide that was opened,
// and false in the state script once a link leads to another guide.
TEST_P(ModalWebviewTest, ThePageScriptEmbedsItsValuesAsJsonAndTheDirectFlagAsALiteral) {
    goOnline();
    open(Guide::COMMON_MISTAKES);
    test::settleTransfers(env);
    const std::string source = screen->userScriptSource();
    EXPECT_NE(source.find("appParams.set(\"lang\", \"en\")"), std::string::npos);
    EXPECT_NE(source.find("appParams.set(\"version\", \"1.5.0\")"), std::string::npos);
    EXPECT_NE(source.find("\"isDirect\", true"), std::string::npos);
    EXPECT_EQ(source.find('\''), std::string::npos);
    // Another guide reached by a link: the flag is off for it.
    webView().activateLink("/guides/how-to-measure-light-with-vantelo/");
    test::settleTransfers(env);
    EXPECT_NE(screen->stateScript().find("\"isDirect\", false"), std::string::npos);
}

// An archive file of the page at `pageURL` in the caches folder, of exactly `size` bytes when
// one is given (an image fills it up).
std::filesystem::path writeArchiveFile(const std::string& name, const std::string& pageURL, const std::string& title,
                                       std::optional<std::size_t> size = std::nullopt) {
    const std::string html = "<html><head><title>" + title + "</title></head><body></body></html>";
    web::WebArchive archive;
    archive.mainResource = {pageURL, foundation::Data(html.begin(), html.end()), "text/html", "UTF-8", ""};
    // Named as the service names archives: $cache$, then the guide's path segment, then
    // .webarchive.
    const auto file = foundation::cachesDirectory() / ("$cache$" + name + ".webarchive");
    std::filesystem::create_directories(file.parent_path());
    // With a size, test::archiveOfSize builds the file at that byte count; otherwise the plain
    // archive of the page is written. A failed write is recorded, but the path is still returned.
    EXPECT_TRUE(foundation::writeFileAtomically(file, size ? test::archiveOfSize(pageURL, html, *size) : archive.writeBinary()));
    return file;
}

// Each case prepares the cache file, goes offline with the site holding, opens the guide and reads
// the window's text snapshot. The snapshot shows either the archived page titled Mistakes from a
// file URL, or the retry button of the offline view. The file's size must fall within the bounds
// given for that case.
TEST_P(ModalWebviewTest, ArchivesWithinEachLimitAreShownOfflineAndOthersGiveTheOfflineView) {
    const std::string path = "/guides/common-mistakes/";
    const auto file = foundation::cachesDirectory() / "$cache$common-mistakes.webarchive";
    std::string page = "<html><head><title>Mistakes</title></head><body>";
    for (int i = 0; i < 4; ++i) page += "<img src=\"/img/big-" + std::to_string(i) + ".png\">";
    page += "</body></html>";
    // What is left of the archive's limit for a fourth image after the page and three images of
    // the largest size a response may have.
    const std::string image = url("/img/big-0.png");
    // With A as the archive limit and R as the response limit, room = A - entry(page) - 3 *
    // entry(image of R bytes) - entry(image of 0 bytes). An image of room bytes then fills the
    // archive exactly, and room + 1 bytes no longer fits.
    const std::size_t room = web::maximumArchiveBytes - web::archiveEntryBytes(url(path).size(), page.size()) -
                             3 * web::archiveEntryBytes(image.size(), web::maximumResponseBytes) -
                             web::archiveEntryBytes(image.size(), 0);
    // Returns a preparer rather than running anything. The inner lambda copies html and images so
    // it can run later in the loop, where it serves the page and images of the given sizes and
    // then archives the page.
    const auto site = [&](const std::string& html, std::vector<std::size_t> images) {
        return [&, html, images] {
            guides.site.setHtml(path, html);
            for (std::size_t i = 0; i < images.size(); ++i) {
                guides.site.set("/img/big-" + std::to_string(i) + ".png", {200, "image/png", std::string(images[i], 'i')});
            }
            archive(path);
        };
    };
    const std::size_t R = web::maximumResponseBytes;
    const std::string shown = "  web webView: Mistakes file://";
    const std::string offline = "  button retryButton: " + foundation::localized("guides_webview.retry.button");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool shown;  // else the offline view
        std::size_t smallest, largest;  // the file's size
    };
    const std::size_t A = web::maximumArchiveBytes;
    const Case cases[] = {
        // All four images kept: the archive is within a few kilobytes of its limit.
        {"images of the response limit, the archive filled to its limit", site(page, {R, R, R, room}), true, A - 8192, A},
        // The fourth image left out.
        {"one byte more than the archive holds", site(page, {R, R, R, room + 1}), true, 3 * R, 3 * R + 8192},
        // The image left out.
        {"an image one byte over the response limit",
         site("<html><head><title>Mistakes</title></head><body><img src=\"/img/big-0.png\"></body></html>", {R + 1}), true,
         1, 4096},
        {"a file at the reader's limit",
         [&] { writeArchiveFile("common-mistakes", url(path), "Mistakes", A); }, true, A, A},
        {"a file one byte over it", [&] { writeArchiveFile("common-mistakes", url(path), "Mistakes", A + 1); }, false, A + 1, A + 1},
        {"a truncated archive",
         [&] {
             writeArchiveFile("common-mistakes", url(path), "Mistakes", 100'000);
             std::filesystem::resize_file(file, 50'000);
         },
         false, 50'000, 50'000},
    };
    // Removing the file first gives each case a clean start. Going online for the preparation and
    // then offline with the site held makes the screen depend on the file alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        goOnline();
        c.prepare();
        // Offline, and the site answers nothing: no page read online is archived over the file.
        env.network().setStatus(network::Path::Status::unsatisfied);
        guides.site.hold();
        env.drain();
        open(Guide::COMMON_MISTAKES);
        env.drain();
        const std::string snapshot = ui::textSnapshot(*window);
        EXPECT_EQ(snapshot.find(shown) != std::string::npos, c.shown) << snapshot;
        EXPECT_EQ(snapshot.find(offline) != std::string::npos, !c.shown) << snapshot;
        // The size bounds show which parts the archive kept. With three images of R bytes kept and
        // the fourth dropped, the file lies between 3R and 3R + 8192.
        EXPECT_GE(std::filesystem::file_size(file), c.smallest);
        EXPECT_LE(std::filesystem::file_size(file), c.largest);
        root->dismiss(false);
        env.advanceBy(1);
        screen.reset();
        // Released before settling, as settleTransfers requires of a site that holds its answers.
        guides.site.release();
        test::settleTransfers(env);
    }
}

// An archive whose main resource is not a guide page of the site is refused. Opening that guide
// offline shows the offline view and logs the reason. When each archive file is loaded straight
// into the view, only the guide's own archive shows and only its support message is answered.
// Finally, an archive deleted after loadArchive is called is handled as missing.
TEST_P(ModalWebviewTest, AnArchiveIsTrustedOnlyAsThePageOfTheSiteItRecords) {
    // Left by an earlier version that archived whatever a redirect led to.
    writeArchiveFile("common-mistakes", "http://portal.example/login", "Sign in");
    writeArchiveFile("how-to-calibrate-vantelo", url("/guides/how-to-calibrate-vantelo/"), "Calibrate");
    // Offline, and the site answers nothing: no page read online is archived over the files.
    env.network().setStatus(network::Path::Status::unsatisfied);
    guides.site.hold();
    env.drain();
    open(Guide::COMMON_MISTAKES);
    env.drain();
    EXPECT_FALSE(screen->offlineView->isHidden()) << ui::textSnapshot(*window);
    EXPECT_TRUE(env.logged("Archive $cache$common-mistakes.webarchive cannot be shown: an archive of "
                           "http://portal.example/login, not of a guide of the site"));

    // Not shown either when a link of another archive leads to it; a guide's archive is, and its
    // page's messages are listened to.
    for (const auto& [name, trusted] : {std::pair{"common-mistakes", false}, std::pair{"how-to-calibrate-vantelo", true}}) {
        SCOPED_TRACE(name);
        const auto address = WebArchiveService::fileURL(foundation::cachesDirectory() / ("$cache$" + std::string(name) + ".webarchive"));
        ASSERT_TRUE(webView().loadFileURL(address, address));
        env.drain();
        EXPECT_EQ(webView().document() && webView().document()->url == address, trusted);
        webView().postScriptMessage("supportButtonListener", foundation::PropertyValue("Sign in"));
        env.drain();
        EXPECT_EQ(screen->presentedViewController() != nullptr, trusted);
        if (screen->presentedViewController()) screen->dismiss(false);
        env.advanceBy(1);
    }

    // An archive gone between the look for it and its load counts as none.
    screen->offlineView->setHidden(true);
    WebArchiveService::shared().loadArchive(webView(), url("/guides/how-to-calibrate-vantelo/"));
    // The file is removed after loadArchive is called but before its queued work runs, and drain()
    // then runs that work.
    std::filesystem::remove(foundation::cachesDirectory() / "$cache$how-to-calibrate-vantelo.webarchive");
    env.drain();
    EXPECT_FALSE(screen->offlineView->isHidden());
}

// Counts the updateHoldState calls the screen makes on its ReturnedToMainDelegate.
class MainScreenStandIn : public ReturnedToMainDelegate {
public:
    void updateHoldState() override { ++updates; }
    int updates = 0;
};

// Opened through openOverviewFromMainScreen, the screen must call the delegate once when closed
// and end the hold on measuring. Opened with initialGuide alone, it calls nothing and the hold
// stays. In both cases the page's script handlers are removed.
TEST_P(ModalWebviewTest, ClosingResumesMeasuringOnlyForTheMainScreen) {
    goOnline();
    for (const bool fromMainScreen : {true, false}) {
        SCOPED_TRACE(fromMainScreen ? "opened by the main screen" : "opened by another screen");
        auto mainScreen = std::make_shared<MainScreenStandIn>();
        screen = ui::Storyboard::named("Main")->instantiate<ModalWebviewViewController>("ModalWebviewViewController");
        if (fromMainScreen) {
            screen->openOverviewFromMainScreen(mainScreen);
        } else {
            screen->initialGuide = Guide::GUIDE_OVERVIEW;
        }
        root->present(screen, false);
        test::settleTransfers(env);
        EXPECT_EQ(webView().title(), "guides");
        // Measuring is on hold while the guide screen is up, whichever way it was opened.
        EXPECT_TRUE(Core::shared().onHold);
        window->tap(*screen->view()->subviews().back());  // the close button, on top
        env.advanceBy(1);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(mainScreen->updates, fromMainScreen ? 1 : 0);
        EXPECT_EQ(Core::shared().onHold, !fromMainScreen);
        // The page's handlers are gone with the screen's appearance.
        EXPECT_TRUE(webView().configuration().userContentController->scriptMessageHandlerNames().empty());
        // Cleared by hand so the next pass starts with measuring not on hold.
        Core::shared().onHold = false;
    }
}

// Runs every test of the suite once for each Queues value, with test names taken from QueuesName.
INSTANTIATE_TEST_SUITE_P(Queues, ModalWebviewTest, ::testing::Values(test::Queues::manual, test::Queues::threads),
                         test::QueuesName());

}  // namespace
}  // namespace vantelo
