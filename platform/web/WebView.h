#pragma once
// The headless web view. It loads pages over HTTP (through the shared URL session), local files
// and web archive files, and keeps what a person would see of the page: its address, title,
// links and frames. There is no script engine: scripts the app evaluates are recorded and answered
// with what a test set, and the page's script messages are posted from outside (tests, the touch
// console), marked with the frame and origin they come from.
//
// A navigation runs as on the phone: the delegate decides the action (allow or cancel, possibly
// later), then provisional start (`url` is the new address from here on), commit (the page's
// content arrived; the back-forward list moves), finish. A transfer that fails, or a stop, ends
// the provisional navigation with `didFailProvisionalNavigation` and `url` returns to the page
// that was shown. A server's redirect is reported and decided before commit. After commit, each frame the page embeds is decided by the delegate as an action
// whose target is not the main frame; frames are not fetched.
//
// Threading: main queue only. Every delegate call, completion and script message arrives on the
// main queue in the run loop's time, never inside the call that caused it (stopLoading's failure
// report excepted, as on the phone). A web view gone before its transfer completes is never
// called back, nor are its delegate and handlers (held weakly).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLRequest.h"
#include "platform/ui/View.h"

namespace foundation {
class URLSessionDataTask;
}
namespace ui {
class ScrollView;
}

namespace web {

struct HtmlSummary;

class WebView;

struct SecurityOrigin {
    std::string protocol;  // "https", "file"...
    std::string host;      // empty for files
    int port = 0;          // 0: the scheme's default
    bool operator==(const SecurityOrigin&) const = default;
};

// The origin of an absolute address (empty for one that does not parse).
SecurityOrigin originOf(const std::string& url);

struct FrameInfo {
    bool isMainFrame = true;
    SecurityOrigin securityOrigin;
    bool operator==(const FrameInfo&) const = default;
};

enum class NavigationType { linkActivated, formSubmitted, backForward, reload, formResubmitted, other };
enum class NavigationActionPolicy { cancel, allow };

struct NavigationAction {
    foundation::URLRequest request;
    FrameInfo sourceFrame;
    // The frame the navigation loads into; none for a new window.
    std::optional<FrameInfo> targetFrame;
    NavigationType navigationType = NavigationType::other;
};

// One navigation, as the delegate calls name it; compare by identity.
struct Navigation {
    std::uint64_t identifier = 0;
    std::string url;  // as requested
};

// The errors of failed navigations: the URL-loading codes of the session, and these.
struct NavigationError {
    static constexpr int cancelled = -999;
    static constexpr int unsupportedURL = -1002;
    static constexpr int fileDoesNotExist = -1100;
    static constexpr int noPermissionsToReadFile = -1102;
    static constexpr int cannotDecodeContentData = -1016;
    static constexpr int javaScriptError = 4;  // evaluateJavaScript only
    static constexpr int frameLoadInterruptedByPolicyChange = 102;  // a redirect or answer the delegate cancelled

    int code = 0;
    std::string description;
    bool operator==(const NavigationError&) const = default;
};

enum class NavigationResponsePolicy { cancel, allow };

// What a navigation received, decided before it commits.
struct NavigationResponse {
    std::string url;
    std::string mimeType;
    // A web archive file: the address of the page it records.
    std::optional<std::string> archivedURL;
    bool isForMainFrame = true;
};

// Held weakly. The decision handlers must be called once, on the main queue; the navigation waits
// until they are. A delegate that does not decide allows.
class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;
    virtual void decidePolicyFor(WebView&, const NavigationAction&,
                                 std::function<void(NavigationActionPolicy)> decisionHandler) {
        decisionHandler(NavigationActionPolicy::allow);
    }
    // The answer arrived (from the server, or a file read): allow shows it, cancel ends the
    // navigation with `frameLoadInterruptedByPolicyChange`.
    virtual void decidePolicyForResponse(WebView&, const NavigationResponse&,
                                         std::function<void(NavigationResponsePolicy)> decisionHandler) {
        decisionHandler(NavigationResponsePolicy::allow);
    }
    virtual void didStartProvisionalNavigation(WebView&, const Navigation&) {}
    // The server sent the navigation elsewhere; `url` is the new address, which the delegate
    // decides next like any action.
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView&, const Navigation&) {}
    virtual void didCommit(WebView&, const Navigation&) {}
    virtual void didFinish(WebView&, const Navigation&) {}
    virtual void didFailProvisionalNavigation(WebView&, const Navigation&, const NavigationError&) {}
    virtual void didFail(WebView&, const Navigation&, const NavigationError&) {}
    virtual void webContentProcessDidTerminate(WebView&) {}
};

enum class UserScriptInjectionTime { atDocumentStart, atDocumentEnd };

struct UserScript {
    std::string source;
    UserScriptInjectionTime injectionTime = UserScriptInjectionTime::atDocumentStart;
    bool forMainFrameOnly = true;
    bool operator==(const UserScript&) const = default;
};

struct ScriptMessage {
    std::string name;
    // What the page passed: text, number, true/false, a list or a dictionary; none for null.
    std::optional<foundation::PropertyValue> body;
    FrameInfo frameInfo;
    std::weak_ptr<WebView> webView;
};

class UserContentController;

// Held weakly.
class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void userContentControllerDidReceive(UserContentController&, const ScriptMessage&) = 0;
};

class UserContentController : public std::enable_shared_from_this<UserContentController> {
public:
    void addUserScript(UserScript script) { userScripts_.push_back(std::move(script)); }
    void removeAllUserScripts() { userScripts_.clear(); }
    const std::vector<UserScript>& userScripts() const { return userScripts_; }

    // A name can have one handler: adding a second under the same name is refused (false) and
    // the first stays, where the phone would stop the program.
    bool add(std::weak_ptr<ScriptMessageHandler> handler, const std::string& name);
    void removeScriptMessageHandler(const std::string& name) { handlers_.erase(name); }
    void removeAllScriptMessageHandlers() { handlers_.clear(); }
    std::vector<std::string> scriptMessageHandlerNames() const;
    std::shared_ptr<ScriptMessageHandler> handler(const std::string& name) const;

private:
    std::vector<UserScript> userScripts_;
    std::map<std::string, std::weak_ptr<ScriptMessageHandler>> handlers_;
};

struct WebViewConfiguration {
    std::shared_ptr<UserContentController> userContentController = std::make_shared<UserContentController>();
};

struct BackForwardListItem {
    std::string url;
    std::string title;
    std::string readAccessURL;  // for files: what the load allowed reading
    bool operator==(const BackForwardListItem&) const = default;
};

class BackForwardList {
public:
    const BackForwardListItem* currentItem() const;
    const BackForwardListItem* backItem() const;
    const BackForwardListItem* forwardItem() const;
    // Oldest first.
    std::vector<BackForwardListItem> backList() const;
    // Nearest first.
    std::vector<BackForwardListItem> forwardList() const;

private:
    friend class WebView;
    std::vector<BackForwardListItem> items_;
    std::size_t current_ = 0;  // valid while items_ is not empty
};

// What the web view shows now.
struct WebDocument {
    std::string url;
    std::string mimeType;
    std::string title;
    std::vector<std::string> links;   // absolute
    std::vector<std::string> frames;  // absolute
    // For a web archive file: the address of its main resource (links resolve against it).
    std::optional<std::string> archivedURL;
};

class WebView : public ui::View {
public:
    using JavaScriptCompletion =
        std::function<void(std::optional<foundation::PropertyValue> result, std::optional<NavigationError> error)>;

    explicit WebView(ui::Rect frame = {}, WebViewConfiguration configuration = {});
    ~WebView() override;

    const WebViewConfiguration& configuration() const { return configuration_; }
    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) { navigationDelegate_ = std::move(delegate); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

    // The provisional navigation's address from its start, else the shown page's; none before
    // the first start.
    const std::optional<std::string>& url() const { return url_; }
    const std::string& title() const { return document_ ? document_->title : empty_; }
    bool isLoading() const { return loading_; }
    const std::optional<WebDocument>& document() const { return document_; }
    // The frames of the shown page the delegate allowed, in document order.
    const std::vector<std::string>& loadedFrames() const { return loadedFrames_; }

    // 0 to 1; observers hear every change, on the main queue.
    double estimatedProgress() const { return estimatedProgress_; }
    foundation::Observation observeEstimatedProgress(std::function<void(double)> observer);

    // Only http and https addresses load; others fail the provisional navigation.
    std::shared_ptr<const Navigation> load(foundation::URLRequest request);
    // A local file (a page or a web archive). Refused (nullptr) unless both are file addresses
    // and the file lies within `readAccessURL` (the file itself or a folder above it).
    std::shared_ptr<const Navigation> loadFileURL(const std::string& url, const std::string& readAccessURL);
    void stopLoading();
    bool canGoBack() const { return backForwardList_.backItem() != nullptr; }
    bool canGoForward() const { return backForwardList_.forwardItem() != nullptr; }
    std::shared_ptr<const Navigation> goBack();
    std::shared_ptr<const Navigation> goForward();
    const BackForwardList& backForwardList() const { return backForwardList_; }

    // Recorded; the completion gets the answer a test set for the first matching text, else
    // no result and no error.
    void evaluateJavaScript(std::string script, JavaScriptCompletion completion = {});
    const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
    // Scripts containing `fragment` answer with `result` or fail with `error`.
    void setJavaScriptResult(std::string fragment, foundation::PropertyValue result);
    void setJavaScriptError(std::string fragment, std::string description);

    // A person following a link of the shown page (or any address, resolved against it).
    std::shared_ptr<const Navigation> activateLink(const std::string& href);
    // The page calling a message handler. Delivered later on the main queue; false (nothing
    // delivered) when no handler has that name. Without a frame: the main frame of the shown page.
    bool postScriptMessage(const std::string& name, std::optional<foundation::PropertyValue> body);
    bool postScriptMessage(const std::string& name, std::optional<foundation::PropertyValue> body, FrameInfo frame);
    // The page's own progress reports, as a slow server's page gives them.
    void reportProgress(double progress);
    // The page's process ending: the delegate hears it, the page stays.
    void terminateContentProcess();

    // "web <title> <url>", or "web loading <url>" during a provisional navigation.
    std::optional<ui::SnapshotText> snapshotText() override;

private:
    struct Pending;

    std::shared_ptr<const Navigation> begin(foundation::URLRequest request, NavigationType type,
                                            std::optional<std::size_t> backForwardIndex, std::string readAccessURL);
    void start(const std::shared_ptr<Pending>& pending);
    // `addresses`: where the answer came from, the address asked for first, then each redirect's
    // target (empty: the address asked for).
    // `summary`: the page's, read where it arrived (never on the main queue).
    void received(std::uint64_t identifier, std::optional<foundation::Data> data, std::string mimeType,
                  std::vector<std::string> addresses, std::optional<NavigationError> error,
                  std::shared_ptr<const HtmlSummary> summary);
    // Asks the delegate about the redirect target `redirects[index]`, then about the next one; the
    // page commits once every one was allowed.
    void decideRedirect(const std::shared_ptr<Pending>& pending, std::optional<foundation::Data> data,
                        std::string mimeType, std::vector<std::string> redirects, std::size_t index);
    // The file's page, read off the main queue, arrives here.
    void fileRead(std::uint64_t identifier, std::variant<WebDocument, NavigationError> outcome);
    void commitResponse(const std::optional<foundation::Data>& data, std::string mimeType, std::string address);
    // Asks the delegate about the answer, then commits it.
    void decideResponse(WebDocument document);
    void commit(WebDocument document);
    void finish(std::uint64_t identifier);
    void failProvisional(NavigationError error);
    void setProgress(double progress);
    void decideFrames(const WebDocument& document);
    FrameInfo mainFrame() const;

    WebViewConfiguration configuration_;
    std::weak_ptr<NavigationDelegate> navigationDelegate_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::optional<std::string> url_;
    std::optional<WebDocument> document_;
    std::vector<std::string> loadedFrames_;
    std::uint64_t undecided_ = 0;  // the newest navigation waiting for its decision
    BackForwardList backForwardList_;
    bool loading_ = false;
    double estimatedProgress_ = 0;
    foundation::ObserverList<double> progressObservers_;
    std::uint64_t lastIdentifier_ = 0;
    std::shared_ptr<Pending> provisional_;      // between start and commit
    // Set once the view is gone or the program ends: a page being read for it stops there.
    std::shared_ptr<std::atomic<bool>> readingStopped_ = std::make_shared<std::atomic<bool>>(false);
    foundation::Observation termination_;
    std::shared_ptr<Pending> awaitingFinish_;   // between commit and finish
    std::vector<std::string> evaluatedScripts_;
    struct Answer {
        std::string fragment;
        std::optional<foundation::PropertyValue> result;
        std::optional<std::string> error;
    };
    std::vector<Answer> answers_;
    std::string empty_;
};

}  // namespace web
