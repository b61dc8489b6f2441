/*
 * Drives the guide web view. On each appearance it builds the page address from initialGuide,
 * injects a document-start script, registers the native message handlers, observes load progress,
 * and loads the page preferring cached data. Progress reports during a navigation keep re-arming a
 * time-out. If the time-out fires before didFinish, the page is replaced by WebArchiveService's
 * archive, or the offline view is shown when there is no archive. The flags disableTimeout,
 * timeoutHandlingEnabled, isLoadingNewPage and navigationInFlight_ carry this state across the
 * navigation callbacks. Navigation and response policies come from GuideNavigationRules, finished
 * pages are archived, and script messages are acted on only from a main frame whose origin
 * isTrustedMessage accepts.
 */
#include "vantelo/guides/ModalWebviewViewController.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/WeakFrom.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/web/HtmlDocument.h"
#include "vantelo/guides/WebArchiveService.h"
#include "vantelo/main/Alerts.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MeasuringPause.h"
#include "vantelo/main/ReturnedToMainDelegate.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Appended after vanteloAppInit: replaces console.log with a function that posts each message to
// the logHandler message handler, then logs once so the native log shows that the script ran.
constexpr const char* kConsoleCapture =
    "\nfunction captureLog(msg) { window.webkit.messageHandlers.logHandler.postMessage(msg); } \n"
    "window.console.log = captureLog;\nconsole.log(\"JS Script on start executed\");";

// Every value that goes into a script is a JSON string literal (ASCII only), so no text from the
// device or the configuration can end the literal or the script.
std::string scriptLiteral(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The last component of the address's path, percent-decoded; a trailing "/" does not count.
std::string lastPathComponent(const std::string& url) {
    // An address that cannot be split gives an empty string. A path of "/guides/setup/" gives
    // "setup", a path of "/" gives "/", and an empty path gives "".
    auto parts = web::splitURL(url);
    if (!parts) return {};
    std::string path = parts->path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

void mediumImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred(); }

}  // namespace

// Returns the current model's display name only when it is non-empty and some catalogue entry has
// the same display name; otherwise it falls back to the platform's device model string.
std::string guideDeviceName() {
    const auto& catalogue = device::ModelCatalogue::shared();
    const auto& current = catalogue.current();
    for (const auto& model : catalogue.all()) {
        if (!current.displayName.empty() && model.displayName == current.displayName) return current.displayName;
    }
    return ui::Device::current().model();
}

// Strings pass through, integers and doubles become number text, and booleans become "true" or
// "false". A missing body or any other type gives an empty string with wasText false.
std::string messageBodyText(const std::optional<foundation::PropertyValue>& body, bool& wasText) {
    wasText = true;
    if (body) {
        if (const auto* text = body->get<std::string>()) return *text;
        if (const auto* number = body->get<std::int64_t>()) return std::to_string(*number);
        if (const auto* number = body->get<double>()) return foundation::describe(*number);
        if (const auto* flag = body->get<bool>()) return *flag ? "true" : "false";
    }
    wasText = false;
    return {};
}

ModalWebviewViewController::~ModalWebviewViewController() {
    // A pending time-out is cancelled so it cannot run once the controller is being destroyed.
    if (showOfflineTimeoutTask) showOfflineTimeoutTask->cancel();
}

// Takes effect only if called before the view loads, because buildURL reads initialGuide there and
// on each appearance; the delegate is handed to resumeMeasuring when the screen disappears.
void ModalWebviewViewController::openOverviewFromMainScreen(std::weak_ptr<ReturnedToMainDelegate> mainScreen) {
    initialGuide = Guide::GUIDE_OVERVIEW;
    mainViewDelegate = std::move(mainScreen);
}

// Loading and appearing ---------------------------------------------------------------------------

void ModalWebviewViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The same list is registered in setUpAndLoad and removed in viewWillDisappear, so the two
    // always cover the same names.
    MESSAGE_HANDLERS = std::vector<std::string>{SUPPORT_LISTENER,  PDF_DOWNLOAD_LISTENER,          GO_BACK_LISTENER,
                                                LOG_LISTENER,      DIFFUSER_INSTRUCTIONS_LISTENER, GET_ACCESSORY_LISTENER};
    URL_HOSTS_TO_BE_IGNORED = GuideNavigationRules::configuredIgnoredHosts();
    buildURL();
    // Hidden at the start; loadFromArchive and a failed archive navigation are what show it.
    offlineView->setHidden(true);
    // Guides count as seen as soon as the screen loads, before any page arrives.
    foundation::UserDefaults::standard().setBool(SettingsKey::hasSeenGuides, true);
    noConnectionTitleLabel->setText(foundation::localized("guides_webview.title"));
    noConnectionTextLabel->setText(foundation::localized("guides_webview.text.label"));
    retryButton->setTitle(foundation::localized("guides_webview.retry.button"), ui::ControlState::normal);
    applyLetterSpacing(*retryButton);

    const auto& arguments = foundation::ProcessInfo::processInfo().arguments();
    // With the "automated-screenshots" launch argument, translateOn() runs in the page five
    // seconds after loading; the weak handle and the outlet check skip it if the screen or its web
    // view is gone by then.
    if (std::find(arguments.begin(), arguments.end(), "automated-screenshots") != arguments.end()) {
        auto weak = foundation::weakFrom(this);
        foundation::DispatchQueue::main().asyncAfter(5.0, [weak] {
            auto self = weak.lock();
            if (!self || !self->webView.isConnected()) return;
            self->webView->evaluateJavaScript("translateOn()", [](auto, auto error) {
                if (error) foundation::log("❌ Error running JS: " + error->description);
            });
        });
    }
}

void ModalWebviewViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Measuring is paused while the guide shows; viewWillDisappear resumes it.
    pauseMeasuring();
    setUpAndLoad();
}

// The page reaches under the home indicator: from the view's own safe area, when it lays out.
void ModalWebviewViewController::viewWillLayoutSubviews() {
    ui::ViewController::viewWillLayoutSubviews();
    // A negative bottom inset equal to the safe-area inset pulls the page under the home
    // indicator: a safe-area bottom of 34 gives an inset of -34. It is written only when it
    // changes, since layout runs often.
    auto insets = webView->scrollView()->contentInset();
    const double bottom = -view()->safeAreaInsets().bottom;
    if (insets.bottom != bottom) {
        insets.bottom = bottom;
        webView->scrollView()->setContentInset(insets);
    }
}

void ModalWebviewViewController::buildURL() {
    // Without initialGuide, currentURL keeps whatever the last navigation set, or stays empty.
    if (initialGuide) currentURL = guidePageUrl(*initialGuide, guideHash);
}

void ModalWebviewViewController::setUpAndLoad() {
    auto self = foundation::sharedFrom(this);
    // Delegates and handlers are set on every appearance and the handlers are removed on every
    // disappearance, so each appearance starts with the same set.
    webView->setNavigationDelegate(std::weak_ptr<web::NavigationDelegate>(self));
    webView->scrollView()->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    // The address first: the script embeds whether the page is the one the screen opened on.
    buildURL();
    addUserScripts();
    auto& contentController = *webView->configuration().userContentController;
    for (const auto& name : MESSAGE_HANDLERS.value_or(std::vector<std::string>{})) {
        contentController.add(std::weak_ptr<web::ScriptMessageHandler>(self), name);
    }
    std::weak_ptr<ModalWebviewViewController> weak = self;
    // Assigning a new observation replaces the one from an earlier appearance; viewWillDisappear
    // clears it.
    progressObservation_ = webView->observeEstimatedProgress([weak](double progress) {
        if (auto screen = weak.lock()) screen->progressChanged(progress);
    });
    if (!currentURL) {
        foundation::log("WebView | no guide to open");
        return;
    }
    // Takes a cached copy when there is one, else the network, within firstLoadTimeout; retry uses
    // the protocol's policy instead.
    webView->load(foundation::URLRequest(*currentURL, foundation::URLRequest::CachePolicy::returnCacheDataElseLoad,
                                         firstLoadTimeout));
}

void ModalWebviewViewController::addUserScripts() {
    auto& contentController = *webView->configuration().userContentController;
    // Every appearance adds the script again: the earlier copy goes first, or the page would run
    // both.
    contentController.removeAllUserScripts();
    contentController.addUserScript(
        web::UserScript{userScriptSource(), web::UserScriptInjectionTime::atDocumentStart, false});
}

std::string ModalWebviewViewController::stateScript() const {
    // Direct means the current page's last path component matches the initial guide's page, for
    // example both ending in "setup". Elements with changeOnDirect then gain isDirect; otherwise
    // they lose it.
    const bool direct = currentURL && initialGuide && lastPathComponent(*currentURL) == lastPathComponent(guideUrl(*initialGuide));
    return std::string("document.querySelectorAll(\".changeOnDirect\").forEach(function (element) { "
                       "element.classList.toggle(\"isDirect\", ") +
           (direct ? "true" : "false") + "); });";
}

std::string ModalWebviewViewController::userScriptSource() const {
    const std::string post = "window.webkit.messageHandlers.";
    // The script only defines vanteloAppInit and captures the console; nothing in it calls the
    // function.
    std::string script = "function vanteloAppInit() {\n";
    script += "  console.log(\"vantelo app init called\");\n";
    script += "  window.appParams = new URLSearchParams();\n";
    // Values from the device and the app go through scriptLiteral; the fixed values are written
    // inline.
    script += "  appParams.set(\"lang\", " + scriptLiteral(LocaleService::shared().deviceLanguage()) + ");\n";
    script += "  appParams.set(\"client\", \"app\");\n";
    script += "  appParams.set(\"version\", " + scriptLiteral(Util::appVersion()) + ");\n";
    script += "  appParams.set(\"utm_medium\", \"ios\");\n";
    script += "  document.querySelectorAll(\".changeOnApp\").forEach(function (e) { e.classList.add(\"isApp\"); });\n";
    script += "  document.querySelectorAll(\".changeOnSensor\").forEach(function (e) { e.classList.remove(\"isAls\"); "
              "e.classList.add(\"isCam\"); });\n";
    script += "  document.querySelectorAll(\"#support-button\").forEach(function (e) { e.addEventListener(\"click\", "
              "function () { var title = document.getElementById(\"article-title\"); " +
              post + SUPPORT_LISTENER + ".postMessage(title ? title.innerText : \"\"); }); });\n";
    script += "  document.querySelectorAll(\"#diffuser-instructions-button\").forEach(function (e) { "
              "e.addEventListener(\"click\", function () { " +
              post + DIFFUSER_INSTRUCTIONS_LISTENER + ".postMessage(\"\"); }); });\n";
    script += "  document.querySelectorAll(\"#download-pdf\").forEach(function (e) { e.addEventListener(\"click\", "
              "function () { var href = e.getAttribute(\"href\") || \"\"; " +
              post + PDF_DOWNLOAD_LISTENER +
              ".postMessage(href.substring(href.lastIndexOf(\"/\") + 1).replace(\".pdf\", \"\")); }); });\n";
    // These two links lose their href, so a tap only posts the message instead of navigating.
    script += "  document.querySelectorAll(\"#bottom-back-button\").forEach(function (e) { e.removeAttribute(\"href\"); "
              "e.addEventListener(\"click\", function () { " +
              post + GO_BACK_LISTENER + ".postMessage(\"\"); }); });\n";
    script += "  document.querySelectorAll(\"#get-accessory-button\").forEach(function (e) { e.removeAttribute(\"href\"); "
              "e.addEventListener(\"click\", function () { " +
              post + GET_ACCESSORY_LISTENER + ".postMessage(\"\"); }); });\n";
    script += "  document.querySelectorAll(\"img\").forEach(function (e) { e.setAttribute(\"draggable\", \"false\"); });\n";
    script += "  document.body.style.webkitTouchCallout = \"none\";\n";
    script += "  document.querySelectorAll(\".replaceDeviceName\").forEach(function (e) { e.innerText = " +
              scriptLiteral(guideDeviceName()) + "; });\n";
    script += "  " + stateScript() + "\n";
    script += "  console.log(\"done app init\");\n";
    script += "}";
    return script + kConsoleCapture;
}

void ModalWebviewViewController::viewWillDisappear(bool animated) {
    // Handlers are removed only while the web view outlet is connected, since the content
    // controller is reached through it.
    resumeMeasuring(*this, mainViewDelegate);
    ui::ViewController::viewWillDisappear(animated);
    if (webView.isConnected()) {
        auto& contentController = *webView->configuration().userContentController;
        for (const auto& name : MESSAGE_HANDLERS.value_or(std::vector<std::string>{})) {
            contentController.removeScriptMessageHandler(name);
        }
    }
    // Dropping the observation stops progress reports, and so new time-outs, after the screen
    // leaves.
    progressObservation_ = {};
    // Page audio may have taken the audio session over.
    TouchControlService::shared().start();
    TouchControlService::shared().observeVolume();
}

// Actions -------------------------------------------------------------------------------------------

void ModalWebviewViewController::closeButtonTapped(ui::Button&) {
    mediumImpact();
    dismiss(true);
}

void ModalWebviewViewController::retryButtonTapped(ui::Button&) {
    mediumImpact();
    // Retry loads the current address again with the protocol cache policy and reloadTimeout.
    reload();
}

void ModalWebviewViewController::reload() {
    foundation::log("WebView | Triggering reload for URL " + currentURL.value_or("N/A"));
    // With no current address nothing loads; the log shows "N/A".
    if (!currentURL) return;
    webView->load(foundation::URLRequest(*currentURL, foundation::URLRequest::CachePolicy::useProtocolCachePolicy,
                                         reloadTimeout));
}

void ModalWebviewViewController::goBack() {
    // Clears all time-out state. timeoutHandlingEnabled false plus disableTimeout true make the
    // next provisional navigation start without a spinner or time-out, and that navigation uses up
    // disableTimeout.
    webView->stopLoading();
    timeoutHandlingEnabled = false;
    disableTimeout = true;
    isLoadingNewPage = false;
    offlineView->setHidden(true);
    if (showOfflineTimeoutTask) showOfflineTimeoutTask->cancel();
    activityIndicator->stopAnimating();
    // Steps back in history when there is any; otherwise the initial guide's address is rebuilt
    // and loaded, cache first.
    if (!webView->backForwardList().backList().empty()) {
        webView->goBack();
        return;
    }
    foundation::log("WebView | Backlist is empty. Will load initial URL");
    buildURL();
    if (!currentURL) return;
    webView->load(foundation::URLRequest(*currentURL, foundation::URLRequest::CachePolicy::returnCacheDataElseLoad,
                                         firstLoadTimeout));
}

// Time-out and fallback -------------------------------------------------------------------------------

void ModalWebviewViewController::progressChanged(double) {
    // A report after the page finished (late subresources, a jump within the page) must not
    // replace a page on show with its archive five seconds later.
    if (!navigationInFlight_) return;
    foundation::log("WebView | making progress loading site...");
    startTimeout();
}

void ModalWebviewViewController::startTimeout() {
    // Does nothing unless didStartProvisionalNavigation enabled it for this navigation. Each call
    // cancels the earlier item and arms a new one, so the wait counts from the last report: with
    // reports at 1 s and 3 s and a timeoutSeconds of 5, it fires at 8 s unless didFinish comes
    // first.
    if (!timeoutHandlingEnabled) return;
    foundation::log("WebView | ...don't timeout yet!");
    isLoadingNewPage = true;
    activityIndicator->startAnimating();
    offlineView->setHidden(true);
    if (showOfflineTimeoutTask) showOfflineTimeoutTask->cancel();
    auto weak = foundation::weakFrom(this);
    showOfflineTimeoutTask = std::make_shared<foundation::DispatchWorkItem>([weak] {
        auto self = weak.lock();
        // didFinish and goBack clear isLoadingNewPage, so an item that still runs after them does
        // nothing.
        if (!self || !self->isLoadingNewPage) return;
        foundation::log("WebView | TIMEOUT: Didn't receive anything for the last 5 seconds!");
        self->loadFromArchive();
    });
    foundation::DispatchQueue::main().asyncAfter(timeoutSeconds, showOfflineTimeoutTask);
}

void ModalWebviewViewController::loadFromArchive() {
    if (showOfflineTimeoutTask) showOfflineTimeoutTask->cancel();
    // disableTimeout makes the archive's own navigation start without a time-out.
    timeoutHandlingEnabled = false;
    disableTimeout = true;
    auto pathOf = [](const std::optional<std::string>& url) {
        auto parts = url ? web::splitURL(*url) : std::nullopt;
        return parts ? parts->path : std::string("N/A");
    };
    foundation::log("WebView | Unarchiving for current webView URL: " + pathOf(webView->url()) +
                    " with currentURL: " + pathOf(currentURL));
    // When loadArchive reports failure, the offline view is shown, and disableTimeout is reset so
    // the next navigation, such as a retry, is timed again.
    if (!WebArchiveService::shared().loadArchive(*webView, currentURL)) {
        offlineView->setHidden(false);
        disableTimeout = false;
    }
    // The spinner stops whether or not an archive was loaded.
    activityIndicator->stopAnimating();
}

// Navigation ----------------------------------------------------------------------------------------

GuideNavigationRules ModalWebviewViewController::navigationRules() const {
    // Rebuilt on every call from the site root, the ignored hosts read when the view loaded, and
    // the caches folder.
    return GuideNavigationRules{guideSiteRoot(), URL_HOSTS_TO_BE_IGNORED, foundation::cachesDirectory()};
}

ModalWebviewViewController::Decision ModalWebviewViewController::decide(const std::optional<std::string>& url,
                                                                        bool mainFrame) const {
    return navigationRules().decide(url, mainFrame);
}

void ModalWebviewViewController::decidePolicyFor(web::WebView&, const web::NavigationAction& action,
                                                 std::function<void(web::NavigationActionPolicy)> decisionHandler) {
    const std::optional<std::string> url =
        action.request.url.empty() ? std::nullopt : std::optional<std::string>(action.request.url);
    foundation::log("WebView | Decide on policy for navigation action " + url.value_or("N/A"));
    // A navigation with no target frame, such as a new window, counts as the main frame.
    const bool mainFrame = !action.targetFrame || action.targetFrame->isMainFrame;
    switch (decide(url, mainFrame)) {
        // allowWithHaptic plays the impact and then falls through to allow.
        case Decision::allowWithHaptic: mediumImpact(); [[fallthrough]];
        case Decision::allow: decisionHandler(web::NavigationActionPolicy::allow); return;
        case Decision::cancel:
            foundation::log("WebView | Refused frame " + *url);
            decisionHandler(web::NavigationActionPolicy::cancel);
            return;
        case Decision::cancelOpenSite: {
            decisionHandler(web::NavigationActionPolicy::cancel);
            foundation::log("WebView | Open system browser for URL: " + *url);
            // Trailing slashes are stripped and one is added back unless the path ends in ".pdf":
            // "/guides/setup//" becomes "/guides/setup/", and "/docs/a.pdf/" becomes
            // "/docs/a.pdf".
            std::string path = web::splitURL(*url)->path;
            while (!path.empty() && path.back() == '/') path.pop_back();
            const bool pdf = std::filesystem::path(path).extension() == ".pdf";
            if (!pdf) path += "/";
            Util::openSite(path, "guides", false);
            return;
        }
        case Decision::cancelOpenSystem:
            decisionHandler(web::NavigationActionPolicy::cancel);
            foundation::log("WebView | Open system browser for URL: " + *url);
            // The full address is handed to the system to open outside the app.
            ui::Application::shared().open(*url);
            return;
    }
}

void ModalWebviewViewController::decidePolicyForResponse(web::WebView&, const web::NavigationResponse& response,
                                                         std::function<void(web::NavigationResponsePolicy)> decisionHandler) {
    if (navigationRules().isArchiveFile(response.url)) {
        // An archive file whose recorded page archivedPageProblem objects to is refused before it
        // is shown, with the reason logged.
        if (auto problem = WebArchiveService::archivedPageProblem(response.archivedURL)) {
            foundation::log("Archive " + lastPathComponent(response.url) + " cannot be shown: " + *problem);
            decisionHandler(web::NavigationResponsePolicy::cancel);
            return;
        }
    }
    decisionHandler(web::NavigationResponsePolicy::allow);
}

void ModalWebviewViewController::didStartProvisionalNavigation(web::WebView& view, const web::Navigation&) {
    foundation::log("WebView | Started navigation to URL: " + view.url().value_or("N/A") +
                    " WebView | disableTimeout: " + (disableTimeout ? "true" : "false") +
                    " timeoutHandlingEnabled: " + (timeoutHandlingEnabled ? "true" : "false"));
    // Set here and cleared by didFinish, didFail and didFailProvisionalNavigation; progressChanged
    // re-arms only while it is set.
    navigationInFlight_ = true;
    // disableTimeout works once: goBack or loadFromArchive set it for the navigation they cause,
    // and it is used up here, so that navigation runs without a spinner or time-out. Any other
    // navigation shows the spinner and is timed.
    if (disableTimeout) {
        disableTimeout = false;
        timeoutHandlingEnabled = false;
    } else {
        activityIndicator->startAnimating();
        timeoutHandlingEnabled = true;
    }
    startTimeout();
    // Without an address there is no page to make current, to fall back to or to report.
    if (!view.url()) return;
    // Archive pages, whose last path component contains CACHE_MARKER, never become currentURL, so
    // retry and archive lookup keep using the site address.
    if (lastPathComponent(*view.url()).find(WebArchiveService::CACHE_MARKER) != std::string::npos) return;
    currentURL = view.url();
    foundation::log("WebView | updating currentURL: " + *currentURL);
    const bool connected = NetworkService::shared().connected;
    // When offline, the archive is loaded at once without waiting for the time-out, and analytics
    // records that the article was shown offline.
    if (!connected) loadFromArchive();
    AnalyticsService::shared().trackArticleDisplayed(*currentURL, !connected);
}

void ModalWebviewViewController::didCommit(web::WebView& view, const web::Navigation&) {
    foundation::log("WebView | Did commit");
    // The state script runs again at commit, because the navigation's start may have changed
    // currentURL; the rest only logs the history.
    evaluateStateScript();
    const auto& list = view.backForwardList();
    foundation::log("WebView | CurrentItem " + (list.currentItem() ? list.currentItem()->url : std::string("N/A")));
    auto logItems = [](const std::string& heading, const std::vector<web::BackForwardListItem>& items) {
        foundation::log("WebView | " + heading);
        for (std::size_t i = 0; i < items.size(); ++i) {
            foundation::log("WebView | " + std::to_string(i) + ") " + items[i].url);
        }
    };
    logItems("Backlist", list.backList());
    logItems("ForwardList", list.forwardList());
    foundation::log("WebView | ---");
}

void ModalWebviewViewController::didFinish(web::WebView& view, const web::Navigation&) {
    foundation::log("WebView | Finished navigation to URL: " + view.url().value_or("N/A"));
    navigationInFlight_ = false;
    isLoadingNewPage = false;
    // Nothing is waiting any more: a time-out left pending would replace the page just shown.
    if (showOfflineTimeoutTask) showOfflineTimeoutTask->cancel();
    activityIndicator->stopAnimating();
    evaluateStateScript();
    // Only site pages are archived, never archive copies.
    if (view.url() && lastPathComponent(*view.url()).find(WebArchiveService::CACHE_MARKER) == std::string::npos) {
        WebArchiveService::shared().archive(*view.url(), std::nullopt);
    }
}

void ModalWebviewViewController::didFailProvisionalNavigation(web::WebView&, const web::Navigation& navigation,
                                                              const web::NavigationError& error) {
    // The time-out armed at the start decides what is shown instead of a page.
    foundation::log("WebView | Navigation failed: " + error.description);
    navigationInFlight_ = false;
    // An archive that cannot be shown after all (gone, or replaced by something else since it was
    // looked at) counts as none: no time-out is armed for it, so the offline view comes now.
    if (navigationRules().isArchiveFile(navigation.url) && error.code != web::NavigationError::cancelled) {
        offlineView->setHidden(false);
        disableTimeout = false;
        activityIndicator->stopAnimating();
    }
}

void ModalWebviewViewController::didFail(web::WebView&, const web::Navigation&, const web::NavigationError& error) {
    foundation::log("WebView | Navigation failed: " + error.description);
    // Clearing the flag keeps late progress reports from re-arming the time-out; a time-out
    // already armed still runs.
    navigationInFlight_ = false;
}

void ModalWebviewViewController::webContentProcessDidTerminate(web::WebView&) {
    foundation::log("WebView | Web content process did terminate");
}

void ModalWebviewViewController::evaluateStateScript() {
    webView->evaluateJavaScript(stateScript(), [](auto, auto error) {
        if (error) foundation::log("❌ Error running JS: " + error->description);
    });
}

void ModalWebviewViewController::scrollViewWillBeginZooming(ui::ScrollView& scrollView) {
    // Zooming is stopped by disabling the pinch recognizer as soon as zooming begins.
    if (auto pinch = scrollView.pinchGestureRecognizer()) pinch->setEnabled(false);
}

// Script messages -----------------------------------------------------------------------------------

bool ModalWebviewViewController::isTrustedMessage(const web::ScriptMessage& message) const {
    // Messages from embedded frames are never accepted.
    if (!message.frameInfo.isMainFrame) return false;
    const auto& origin = message.frameInfo.securityOrigin;
    if (origin.protocol == "file") {
        // An archive of the caches folder, trusted only as the page of the site it records.
        auto view = message.webView.lock();
        const auto rules = navigationRules();
        const auto& document = view ? view->document() : std::nullopt;
        return view && view->url() && rules.isArchiveFile(*view->url()) && document && document->archivedURL &&
               rules.isGuidePage(*document->archivedURL);
    }
    // Any other origin must match the guide site root's scheme, host and port; a root that cannot
    // be split rejects every message.
    const auto root = web::splitURL(guideSiteRoot());
    return root && web::isSameOrigin(web::URLParts{origin.protocol, origin.host, origin.port, {}}, *root);
}

void ModalWebviewViewController::userContentControllerDidReceive(web::UserContentController&,
                                                                 const web::ScriptMessage& message) {
    if (!isTrustedMessage(message)) {
        foundation::log("WebView | Ignored message " + message.name + " from " + message.frameInfo.securityOrigin.protocol +
                        "://" + message.frameInfo.securityOrigin.host +
                        (message.frameInfo.isMainFrame ? "" : " (an embedded frame)"));
        return;
    }
    // Every trusted message except the log one plays an impact.
    if (message.name != LOG_LISTENER) mediumImpact();
    bool wasText = false;
    const std::string body = messageBodyText(message.body, wasText);
    // Non-text bodies are logged and handled as empty strings.
    if (!wasText) foundation::log("WebView | The body of " + message.name + " is no text; taken as empty");
    foundation::log("WebView | Listener triggered: " + message.name + " with body: " + body);
    auto& analytics = AnalyticsService::shared();
    // Each name is handled by its own branch; a name matching none of them does nothing more.
    if (message.name == SUPPORT_LISTENER) {
        Alerts::showSupportActionSheet(*this, *view(), body);
    } else if (message.name == PDF_DOWNLOAD_LISTENER) {
        analytics.track(AnalyticsService::EVENT_PDF_DOWNLOAD, {{AnalyticsService::PARAM_DOCUMENT_NAME, body}});
    } else if (message.name == DIFFUSER_INSTRUCTIONS_LISTENER) {
        analytics.track(AnalyticsService::EVENT_VIEW_DIFFUSER_INSTRUCTIONS_PRESSED);
        // Presents the diffuser instructions scene from the "Diffuser" storyboard over this
        // screen.
        presentModally(*this, screenFromStoryboard("Diffuser", "DiffuserInstructionsViewController"));
    } else if (message.name == GO_BACK_LISTENER) {
        goBack();
    } else if (message.name == GET_ACCESSORY_LISTENER) {
        analytics.track(AnalyticsService::EVENT_GET_ACCESSORY_PRESSED);
        // Opens the brand site's diffuser page, tagged with the "diffuser-required-guide"
        // campaign.
        Util::openBrandSite("/diffuser/", "diffuser-required-guide", "");
    }
}

}  // namespace vantelo
