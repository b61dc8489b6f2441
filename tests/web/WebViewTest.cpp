/*
 * Exercises the web view's navigation: the order of delegate calls, policy decisions made at once
 * or held and answered later, redirect chains, failures, stopping, and the back-forward list. It
 * also covers script messages, JavaScript evaluation, local file and web archive loading,
 * snapshots and progress. RecordingDelegate turns each delegate call into a text line, and the
 * tests compare these lines in order. The fixture serves pages from a loopback site, and settle
 * drains the main queue around waiting for the shared session to go idle. Delegate calls, message
 * deliveries and completions are expected only after the main queue runs, never inside the
 * triggering call.
 */
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSession.h"
#include "platform/web/WebArchive.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/LoopbackSite.h"

namespace {

using web::NavigationActionPolicy;
using web::NavigationType;

// Records every delegate call as a line; decides as told (now, or later by the test).
class RecordingDelegate : public web::NavigationDelegate {
public:
    void decidePolicyFor(web::WebView&, const web::NavigationAction& action,
                         std::function<void(NavigationActionPolicy)> decisionHandler) override {
        actions.push_back(action);
        // A null target frame is logged as " (frame)" just as a subframe is, so only a main-frame
        // action is logged without it.
        events.push_back("decide " + action.request.url + (action.targetFrame && action.targetFrame->isMainFrame ? "" : " (frame)"));
        // Holding takes precedence over refused, which takes precedence over policy. A held
        // handler is not called here at all; the test calls it later.
        if (holdDecisions) {
            held.push_back(std::move(decisionHandler));
        } else if (!refused.empty() && action.request.url.find(refused) != std::string::npos) {
            decisionHandler(NavigationActionPolicy::cancel);
        } else {
            decisionHandler(policy);
        }
    }
    void decidePolicyForResponse(web::WebView&, const web::NavigationResponse& response,
                                 std::function<void(web::NavigationResponsePolicy)> decisionHandler) override {
        // The response is recorded before the decision, so tests can inspect what was offered even
        // when it is cancelled.
        responses.push_back(response);
        decisionHandler(refuseResponses ? web::NavigationResponsePolicy::cancel : web::NavigationResponsePolicy::allow);
    }
    void didStartProvisionalNavigation(web::WebView& view, const web::Navigation&) override {
        // "-" stands for a view with no address, as after a failed or stopped first load.
        events.push_back("start " + view.url().value_or("-"));
    }
    void didCommit(web::WebView& view, const web::Navigation&) override {
        events.push_back("commit " + view.url().value_or("-"));
    }
    void didFinish(web::WebView& view, const web::Navigation&) override {
        events.push_back("finish " + view.url().value_or("-"));
    }
    void didFailProvisionalNavigation(web::WebView& view, const web::Navigation&, const web::NavigationError& error) override {
        events.push_back("failProvisional " + std::to_string(error.code) + " " + view.url().value_or("-"));
    }
    void didFail(web::WebView&, const web::Navigation&, const web::NavigationError& error) override {
        events.push_back("fail " + std::to_string(error.code));
    }
    void webContentProcessDidTerminate(web::WebView&) override { events.push_back("terminated"); }

    std::vector<std::string> events;
    std::vector<web::NavigationAction> actions;
    NavigationActionPolicy policy = NavigationActionPolicy::allow;
    std::string refused;  // addresses containing it are cancelled
    std::vector<web::NavigationResponse> responses;
    bool refuseResponses = false;
    bool holdDecisions = false;
    // Handlers are kept in the order their decisions were asked, so front() is the first
    // navigation and back() the latest redirect.
    std::vector<std::function<void(NavigationActionPolicy)>> held;
};

class RecordingHandler : public web::ScriptMessageHandler {
public:
    void userContentControllerDidReceive(web::UserContentController&, const web::ScriptMessage& message) override {
        messages.push_back(message);
    }
    std::vector<web::ScriptMessage> messages;
};

class WebViewTest : public ::testing::Test {
protected:
    WebViewTest() {
        // The delegate is set before any test loads a page, so no call is missed.
        view->setNavigationDelegate(delegate);
        // The padded title is expected to be trimmed to "Guide A". The relative link ../b/ is
        // expected to resolve to the site's /guides/b/, and the iframe causes a subframe decision.
        site.setHtml("/guides/a/", R"(<html><head><title> Guide
            A </title></head><body><a href="../b/">B</a><a href="https://other.example/x">X</a>
            <iframe src="https://video.example/embed/1"></iframe></body></html>)");
        site.setHtml("/guides/b/", "<html><head><title>Guide B</title></head><body></body></html>");
        site.setHtml("/guides/c/", "<title>Guide C</title>");
    }

    // Lets every transfer complete and runs what that queued on the main queue.
    void settle() {
        // The first drain runs the queued decision and start so the transfer is issued. Waiting
        // for the session lets it complete, and the second drain runs the completion work it
        // posted. Because these are ASSERTs inside a helper, a timeout returns only from settle,
        // not from the test.
        env.drain();
        ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
    }

    void loadAndSettle(const std::string& path) {
        view->load(foundation::URLRequest(site.url(path)));
        settle();
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        auto path = env.directory() / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its URL is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return "file://" + path.string();
    }

    vantelo::test::TestEnvironment env;
    vantelo::test::LoopbackSite site;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // The view is held by shared_ptr so a test can destroy it while a transfer is still pending.
    std::shared_ptr<web::WebView> view = std::make_shared<web::WebView>(ui::Rect{0, 0, 390, 844});
};

TEST_F(WebViewTest, APageLoadsInThePlatformsOrderWithTheProvisionalURLFromTheStart) {
    std::vector<double> progress;
    auto observation = view->observeEstimatedProgress([&](double value) { progress.push_back(value); });
    const auto url = site.url("/guides/a/");
    view->load(foundation::URLRequest(url));
    // No delegate call may happen synchronously inside load; everything waits for the main queue.
    EXPECT_TRUE(delegate->events.empty()) << "nothing is called inside load";
    settle();

    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"decide " + url, "start " + url, "commit " + url,
                                        "decide https://video.example/embed/1 (frame)", "finish " + url}));
    const auto& action = delegate->actions.front();
    EXPECT_EQ(action.navigationType, NavigationType::other);
    ASSERT_TRUE(action.targetFrame);
    EXPECT_TRUE(action.targetFrame->isMainFrame);
    const auto& frameAction = delegate->actions.back();
    ASSERT_TRUE(frameAction.targetFrame);
    EXPECT_FALSE(frameAction.targetFrame->isMainFrame);
    EXPECT_EQ(frameAction.targetFrame->securityOrigin, (web::SecurityOrigin{"https", "video.example", 0}));

    EXPECT_EQ(view->title(), "Guide A");
    ASSERT_TRUE(view->document());
    EXPECT_EQ(view->document()->links,
              (std::vector<std::string>{site.url("/guides/b/"), "https://other.example/x"}));
    EXPECT_EQ(view->loadedFrames(), std::vector<std::string>{"https://video.example/embed/1"});
    EXPECT_FALSE(view->isLoading());
    ASSERT_FALSE(progress.empty());
    // Progress never goes backwards and ends at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(WebViewTest, TheDecisionGatesTheNavigation) {
    struct Case {
        const char* name;
        bool hold;
        std::optional<NavigationActionPolicy> later;
        std::size_t requests;
        bool started;
    };
    const Case cases[] = {
        {"cancelled at once", false, std::nullopt, 0, false},
        {"not decided yet", true, std::nullopt, 0, false},
        {"allowed later", true, NavigationActionPolicy::allow, 1, true},
        {"cancelled later", true, NavigationActionPolicy::cancel, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<RecordingDelegate>();
        fresh->policy = NavigationActionPolicy::cancel;
        fresh->holdDecisions = c.hold;
        auto page = std::make_shared<web::WebView>();
        page->setNavigationDelegate(fresh);
        const auto before = site.requested().size();
        page->load(foundation::URLRequest(site.url("/guides/b/")));
        settle();
        if (c.later) {
            ASSERT_EQ(fresh->held.size(), 1u);
            fresh->held.front()(*c.later);
            // Only the first call of a decision handler counts; the repeated allow must not turn a
            // cancel into a load.
            fresh->held.front()(NavigationActionPolicy::allow);  // a second call changes nothing
            settle();
        }
        // The site's request count shows whether a transfer was issued at all, not just whether a
        // page appeared.
        EXPECT_EQ(site.requested().size() - before, c.requests);
        EXPECT_EQ(page->url().has_value(), c.started);
        EXPECT_EQ(page->title(), c.started ? "Guide B" : "");
    }
}

TEST_F(WebViewTest, AFailedTransferEndsTheProvisionalNavigationAndTheShownPageStays) {
    loadAndSettle("/guides/b/");
    delegate->events.clear();
    // A port nobody listens on: the transfer is refused.
    const std::string dead = "http://127.0.0.1:1/guides/x/";
    view->load(foundation::URLRequest(dead));
    settle();
    ASSERT_EQ(delegate->events.size(), 3u);
    EXPECT_EQ(delegate->events[1], "start " + dead);
    // The view still reports the previous page's address, and the error code is -1004.
    EXPECT_EQ(delegate->events[2], "failProvisional -1004 " + site.url("/guides/b/"));
    EXPECT_EQ(view->title(), "Guide B");
    // The failed load adds no history entry, so there is still nothing to go back to.
    EXPECT_EQ(view->backForwardList().backList().size(), 0u);
}

TEST_F(WebViewTest, AnErrorStatusOrAPageThatIsNotHtmlIsShownNotFailed) {
    site.set("/data.json", {200, "application/json", R"({"<title>":"no"})"});
    // /missing/ was never set, so the site answers with an error page titled "Not found". The view
    // still finishes the navigation instead of failing it.
    loadAndSettle("/missing/");
    EXPECT_EQ(delegate->events.back(), "finish " + site.url("/missing/"));
    EXPECT_EQ(view->title(), "Not found");
    loadAndSettle("/data.json");
    EXPECT_EQ(view->document()->mimeType, "application/json");
    // The JSON body contains "<title>", but it is not parsed as HTML, so the title stays empty.
    EXPECT_EQ(view->title(), "");
}

TEST_F(WebViewTest, AServersRedirectIsReportedAndDecidedBeforeCommit) {
    site.set("/old/", {301, "text/html", site.url("/guides/b/")});
    const auto old = site.url("/old/"), target = site.url("/guides/b/");
    for (const auto policy : {NavigationActionPolicy::allow, NavigationActionPolicy::cancel}) {
        SCOPED_TRACE(policy == NavigationActionPolicy::allow ? "allowed" : "cancelled");
        auto fresh = std::make_shared<RecordingDelegate>();
        auto page = std::make_shared<web::WebView>();
        page->setNavigationDelegate(fresh);
        page->load(foundation::URLRequest(old));
        // Decide the first action, cancel or allow the redirect.
        fresh->holdDecisions = true;
        settle();
        ASSERT_EQ(fresh->held.size(), 1u);
        fresh->held.front()(NavigationActionPolicy::allow);
        settle();
        ASSERT_EQ(fresh->held.size(), 2u);
        // held.back() is the redirect's decision. Cancelling it fails the navigation with code 102
        // before anything commits, hence "-".
        fresh->held.back()(policy);
        settle();
        if (policy == NavigationActionPolicy::allow) {
            EXPECT_EQ(fresh->events, (std::vector<std::string>{"decide " + old, "start " + old, "decide " + target,
                                                               "commit " + target, "finish " + target}));
        } else {
            EXPECT_EQ(fresh->events, (std::vector<std::string>{"decide " + old, "start " + old, "decide " + target,
                                                               "failProvisional 102 -"}));
        }
    }
}

TEST_F(WebViewTest, EveryRedirectOfAChainIsDecidedAndTheFirstRefusedEndsIt) {
    // The site sends the reader to another origin, which sends it back to a page of the site.
    vantelo::test::LoopbackSite other;
    site.set("/old/", {302, "text/html", other.url("/hop")});
    other.set("/hop", {302, "text/html", site.url("/guides/b/")});
    const auto old = site.url("/old/"), hop = other.url("/hop"), target = site.url("/guides/b/");
    struct Case {
        std::string refused;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases{
        {"", {"decide " + old, "start " + old, "decide " + hop, "decide " + target, "commit " + target, "finish " + target}},
        {other.root(), {"decide " + old, "start " + old, "decide " + hop, "failProvisional 102 -"}},
        {"/guides/b/", {"decide " + old, "start " + old, "decide " + hop, "decide " + target, "failProvisional 102 -"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("refused: " + c.refused);
        auto fresh = std::make_shared<RecordingDelegate>();
        fresh->refused = c.refused;
        auto page = std::make_shared<web::WebView>();
        page->setNavigationDelegate(fresh);
        page->load(foundation::URLRequest(old));
        settle();
        EXPECT_EQ(fresh->events, c.events);
        // A document exists only when the whole chain was allowed.
        EXPECT_EQ(page->document().has_value(), c.refused.empty());
    }
}

TEST_F(WebViewTest, OnlyHttpAndHttpsLoadOverTheNetwork) {
    for (const std::string url : {"ftp://127.0.0.1/x", "javascript:alert(1)", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        delegate->events.clear();
        view->load(foundation::URLRequest(url));
        settle();
        ASSERT_FALSE(delegate->events.empty());
        // Each of these schemes must end in a provisional failure and leave no document.
        EXPECT_EQ(delegate->events.back().rfind("failProvisional ", 0), 0u) << delegate->events.back();
        EXPECT_FALSE(view->document());
    }
}

TEST_F(WebViewTest, StoppingEndsTheNavigationAndItsLateAnswerIsIgnored) {
    site.hold();
    view->load(foundation::URLRequest(site.url("/guides/b/")));
    env.drain();  // decided and started; the server holds the answer
    // Waiting for the request shows the transfer really reached the server, so the stop interrupts
    // a live transfer.
    ASSERT_TRUE(site.waitForRequests(1));
    view->stopLoading();
    // The -999 failure is reported synchronously inside stopLoading, with no drain, and the
    // address is cleared.
    EXPECT_EQ(delegate->events.back(), "failProvisional -999 -");
    EXPECT_FALSE(view->url());
    site.release();
    settle();
    // The late answer released afterwards produces no new event and no document.
    EXPECT_EQ(delegate->events.back(), "failProvisional -999 -");
    EXPECT_FALSE(view->document());
}

TEST_F(WebViewTest, AWebViewGoneBeforeItsTransferCompletesIsNeverCalledBack) {
    site.hold();
    view->load(foundation::URLRequest(site.url("/guides/b/")));
    env.drain();
    ASSERT_TRUE(site.waitForRequests(1));
    const auto events = delegate->events;
    // The fixture still owns the delegate, so any late call would show up in its events.
    view.reset();
    site.release();
    settle();
    EXPECT_EQ(delegate->events, events);
}

TEST_F(WebViewTest, BackForwardListFollowsLoadsAndGoingBack) {
    loadAndSettle("/guides/a/");
    EXPECT_FALSE(view->canGoBack());
    loadAndSettle("/guides/b/");
    ASSERT_TRUE(view->canGoBack());
    delegate->actions.clear();
    // The back navigation is itself decided, as a backForward action.
    view->goBack();
    settle();
    EXPECT_EQ(delegate->actions.front().navigationType, NavigationType::backForward);
    EXPECT_EQ(view->url(), site.url("/guides/a/"));
    EXPECT_EQ(view->backForwardList().currentItem()->url, site.url("/guides/a/"));
    ASSERT_EQ(view->backForwardList().forwardList().size(), 1u);
    // The entry ahead keeps the title the page had when it was left.
    EXPECT_EQ(view->backForwardList().forwardList()[0].title, "Guide B");
    EXPECT_FALSE(view->canGoBack());
    // A new page after going back drops what lay ahead.
    loadAndSettle("/guides/c/");
    EXPECT_TRUE(view->backForwardList().forwardList().empty());
    ASSERT_EQ(view->backForwardList().backList().size(), 1u);
    EXPECT_EQ(view->backForwardList().backList()[0].url, site.url("/guides/a/"));
}

TEST_F(WebViewTest, FollowingALinkIsALinkActivatedNavigationResolvedAgainstThePage) {
    loadAndSettle("/guides/a/");
    delegate->actions.clear();
    view->activateLink("../c/#top");
    settle();
    ASSERT_FALSE(delegate->actions.empty());
    EXPECT_EQ(delegate->actions.front().navigationType, NavigationType::linkActivated);
    // The relative link is resolved against /guides/a/, and its fragment is kept.
    EXPECT_EQ(delegate->actions.front().request.url, site.url("/guides/c/#top"));
    EXPECT_EQ(view->title(), "Guide C");
}

TEST_F(WebViewTest, ScriptMessagesReachTheHandlerOfTheirNameLaterWithTheirFrame) {
    auto handler = std::make_shared<RecordingHandler>();
    auto controller = view->configuration().userContentController;
    ASSERT_TRUE(controller->add(handler, "supportHandler"));
    // A second handler under a taken name is refused, and the first stays registered.
    EXPECT_FALSE(controller->add(std::make_shared<RecordingHandler>(), "supportHandler")) << "one handler per name";
    loadAndSettle("/guides/a/");

    EXPECT_TRUE(view->postScriptMessage("supportHandler", foundation::PropertyValue("Topic")));
    const web::FrameInfo foreign{false, {"https", "ads.example", 0}};
    EXPECT_TRUE(view->postScriptMessage("supportHandler", foundation::PropertyValue(std::int64_t{3}), foreign));
    // An unknown name is refused at once, and nothing is queued for it.
    EXPECT_FALSE(view->postScriptMessage("unknownHandler", std::nullopt));
    EXPECT_TRUE(handler->messages.empty()) << "delivered on the main queue, not inside the post";
    env.drain();
    ASSERT_EQ(handler->messages.size(), 2u);
    EXPECT_EQ(handler->messages[0].name, "supportHandler");
    EXPECT_EQ(handler->messages[0].body, foundation::PropertyValue("Topic"));
    EXPECT_TRUE(handler->messages[0].frameInfo.isMainFrame);
    // A message posted without a frame is attributed to the main frame, with the origin of the
    // page that is shown.
    EXPECT_EQ(handler->messages[0].frameInfo.securityOrigin, web::originOf(site.root()));
    EXPECT_EQ(handler->messages[1].frameInfo, foreign);

    // A handler removed before delivery hears nothing.
    EXPECT_TRUE(view->postScriptMessage("supportHandler", std::nullopt));
    // The message posted above is still waiting on the main queue, so removing the handler now
    // means it is never delivered.
    controller->removeScriptMessageHandler("supportHandler");
    env.drain();
    EXPECT_EQ(handler->messages.size(), 2u);
    EXPECT_TRUE(controller->scriptMessageHandlerNames().empty());
}

TEST_F(WebViewTest, UserScriptsAreKeptAsAddedUntilRemoved) {
    auto controller = view->configuration().userContentController;
    controller->addUserScript({"a()", web::UserScriptInjectionTime::atDocumentStart, false});
    controller->addUserScript({"b()", web::UserScriptInjectionTime::atDocumentEnd, true});
    ASSERT_EQ(controller->userScripts().size(), 2u);
    // Scripts are kept in the order they were added, with their fields unchanged.
    EXPECT_FALSE(controller->userScripts()[0].forMainFrameOnly);
    EXPECT_EQ(controller->userScripts()[1].injectionTime, web::UserScriptInjectionTime::atDocumentEnd);
    controller->removeAllUserScripts();
    EXPECT_TRUE(controller->userScripts().empty());
}

TEST_F(WebViewTest, EvaluatedScriptsAreRecordedAndAnsweredAsTheTestSet) {
    view->setJavaScriptResult("document.title", foundation::PropertyValue("T"));
    view->setJavaScriptError("broken", "ReferenceError: broken");
    struct Outcome {
        std::optional<foundation::PropertyValue> result;
        std::optional<web::NavigationError> error;
        bool called = false;
    };
    std::map<std::string, Outcome> outcomes;
    for (const std::string script : {"document.title", "broken()", "other()"}) {
        // script is captured by value because the loop variable changes before the completions
        // run.
        view->evaluateJavaScript(script, [&outcomes, script](auto result, auto error) {
            outcomes[script] = {result, error, true};
        });
    }
    // A script with no completion is still recorded among the evaluated scripts.
    view->evaluateJavaScript("noCompletion()");
    EXPECT_TRUE(outcomes.empty()) << "completions come later, on the main queue";
    env.drain();
    EXPECT_EQ(view->evaluatedScripts(),
              (std::vector<std::string>{"document.title", "broken()", "other()", "noCompletion()"}));
    EXPECT_EQ(outcomes["document.title"].result, foundation::PropertyValue("T"));
    ASSERT_TRUE(outcomes["broken()"].error);
    EXPECT_EQ(outcomes["broken()"].error->description, "ReferenceError: broken");
    // A script with nothing set is still answered, with neither a result nor an error.
    EXPECT_TRUE(outcomes["other()"].called);
    EXPECT_FALSE(outcomes["other()"].result);
    EXPECT_FALSE(outcomes["other()"].error);
}

TEST_F(WebViewTest, AFileIsReadOffTheMainQueueAndItsAnswerDecidedBeforeCommit) {
    web::WebArchive archive;
    archive.mainResource = {"https://site.example/guides/a/", foundation::Data{'<', 'p', '>'}, "text/html", "UTF-8", ""};
    // The file name contains '$' characters, so the URL must carry them through unchanged.
    const auto file = writeFile("$cache$a.webarchive", archive.writeBinary());
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "allowed");
        auto fresh = std::make_shared<RecordingDelegate>();
        fresh->refuseResponses = refused;
        auto page = std::make_shared<web::WebView>();
        page->setNavigationDelegate(fresh);
        ASSERT_TRUE(page->loadFileURL(file, file));
        // The main queue alone never reads the file.
        for (int i = 0; i < 5; ++i) foundation::RunLoop::main().runDueTasks();
        EXPECT_EQ(fresh->events, (std::vector<std::string>{"decide " + file, "start " + file}));
        settle();
        ASSERT_EQ(fresh->responses.size(), 1u);
        EXPECT_EQ(fresh->responses[0].url, file);
        // The response reports both the file's URL and the address stored in the archive.
        EXPECT_EQ(fresh->responses[0].archivedURL, "https://site.example/guides/a/");
        // Cancelling the response fails the navigation with 102 before commit, and no document is
        // shown.
        EXPECT_EQ(fresh->events.back(), refused ? "failProvisional 102 -" : "finish " + file);
        EXPECT_EQ(page->document().has_value(), !refused);
    }
}

TEST_F(WebViewTest, AWebArchiveFileShowsItsMainResource) {
    web::WebArchive archive;
    archive.mainResource = {"https://site.example/guides/a/",
                            foundation::Data{'<', 't', 'i', 't', 'l', 'e', '>', 'A', '<', '/', 't', 'i', 't', 'l', 'e',
                                             '>', '<', 'a', ' ', 'h', 'r', 'e', 'f', '=', '"', 'b', '/', '"', '>', '<',
                                             '/', 'a', '>'},
                            "text/html", "UTF-8", ""};
    const auto file = writeFile("$cache$a.webarchive", archive.writeBinary());
    ASSERT_TRUE(view->loadFileURL(file, file));
    settle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"decide " + file, "start " + file, "commit " + file,
                                                          "finish " + file}));
    // The view's address stays the file URL even though the content comes from an archived page.
    EXPECT_EQ(view->url(), file);
    EXPECT_EQ(view->title(), "A");
    EXPECT_EQ(view->document()->archivedURL, "https://site.example/guides/a/");
    // The relative link b/ is resolved against the archived address, not against the file's
    // location.
    EXPECT_EQ(view->document()->links, std::vector<std::string>{"https://site.example/guides/a/b/"});

    // Messages from the archive come from the file origin.
    auto handler = std::make_shared<RecordingHandler>();
    ASSERT_TRUE(view->configuration().userContentController->add(handler, "goBack"));
    view->postScriptMessage("goBack", std::nullopt);
    env.drain();
    ASSERT_EQ(handler->messages.size(), 1u);
    // The page's origin is the file it was loaded from, not the archived site.
    EXPECT_EQ(handler->messages[0].frameInfo.securityOrigin.protocol, "file");
}

TEST_F(WebViewTest, BadFilesFailTheNavigationAndFilesOutsideTheReadAccessAreRefused) {
    const auto garbage = writeFile("$cache$bad.webarchive", "bplist00 not really");
    const auto foreign = writeFile("$cache$foreign.webarchive",
                                   foundation::writePropertyListBinary(foundation::PropertyDictionary{{"a", 1}}));
    const auto missing = "file://" + (env.directory() / "$cache$none.webarchive").string();
    for (const auto& [file, code] : std::vector<std::pair<std::string, int>>{
             {garbage, web::NavigationError::cannotDecodeContentData},
             {foreign, web::NavigationError::cannotDecodeContentData},
             {missing, web::NavigationError::fileDoesNotExist}}) {
        SCOPED_TRACE(file);
        delegate->events.clear();
        // loadFileURL accepts these URLs; the bad content and the missing file are reported
        // afterwards as provisional failures.
        ASSERT_TRUE(view->loadFileURL(file, file));
        settle();
        ASSERT_FALSE(delegate->events.empty());
        EXPECT_EQ(delegate->events.back(), "failProvisional " + std::to_string(code) + " -");
    }
    const auto page = writeFile("page.html", "<title>P</title>");
    const auto folder = "file://" + (env.directory() / "sub").string();
    // The page lies beside the sub folder, not inside it, so access granted for that folder does
    // not cover it.
    EXPECT_FALSE(view->loadFileURL(page, folder));
    // A path that climbs out of the folder with ".." is refused just like the direct path.
    EXPECT_FALSE(view->loadFileURL("file://" + (env.directory() / "sub" / ".." / "page.html").string(), folder));
    // Only file URLs can be loaded this way.
    EXPECT_FALSE(view->loadFileURL("https://site.example/", page));
    // Access to the whole directory covers the page, so this load goes through.
    ASSERT_TRUE(view->loadFileURL(page, "file://" + env.directory().string()));
    settle();
    EXPECT_EQ(view->title(), "P");
}

TEST_F(WebViewTest, TheSnapshotShowsTheAddressAndTitle) {
    // Before any load, the snapshot has no text.
    EXPECT_FALSE(view->snapshotText()->text);
    site.hold();
    view->load(foundation::URLRequest(site.url("/guides/b/")));
    env.drain();
    // While the answer is held, the snapshot shows the address being loaded.
    EXPECT_EQ(view->snapshotText()->text, "loading " + site.url("/guides/b/"));
    site.release();
    settle();
    EXPECT_EQ(view->snapshotText()->kind, "web");
    EXPECT_EQ(view->snapshotText()->text, "Guide B " + site.url("/guides/b/"));
}

TEST_F(WebViewTest, ProgressReportsAndProcessEndAreHeardOnTheMainQueue) {
    std::vector<double> progress;
    auto observation = view->observeEstimatedProgress([&](double value) { progress.push_back(value); });
    view->reportProgress(0.3);
    view->reportProgress(0.3);
    view->reportProgress(7);
    // The repeated 0.3 is reported only once, and 7 is clamped to 1.0. Unlike the termination
    // below, progress is reported synchronously.
    EXPECT_EQ(progress, (std::vector<double>{0.3, 1.0}));
    view->terminateContentProcess();
    // The termination is reported only when the main queue runs.
    EXPECT_TRUE(delegate->events.empty());
    env.drain();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"terminated"});
}

// Without the fixture's server: a death test forks, and should fork as few threads as it can.
TEST(WebViewThreadingTest, CallsFromAnotherQueueStopTheProgramInDevelopmentBuilds) {
#ifdef VANTELO_DEVELOPMENT_BUILD
    // The threadsafe death-test style re-runs the test in a fresh process instead of forking the
    // current one, which already has threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    vantelo::test::TestEnvironment env;
    auto view = std::make_shared<web::WebView>();
    auto queue = foundation::DispatchQueue::make("web.elsewhere");
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"WebView::load", [&] { view->load(foundation::URLRequest("http://127.0.0.1:1/")); }},
        {"WebView::evaluateJavaScript", [&] { view->evaluateJavaScript("x"); }},
        {"WebView::postScriptMessage", [&] { view->postScriptMessage("x", std::nullopt); }},
    };
    for (const auto& [call, touch] : calls) {
        SCOPED_TRACE(call);
        // Each call made from another queue must abort with a message that names the call.
        EXPECT_DEATH(
            {
                queue->async(touch);
                queue->drain();
            },
            call + " must run on the main queue");
    }
#else
    GTEST_SKIP() << "release builds check nothing";
#endif
}

}  // namespace
