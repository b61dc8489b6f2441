#pragma once
// One guide of the maker's site in a full-screen web view with a close button. The page script it
// injects lets the page's buttons talk to the application; links outside the guides open in the
// system browser; when the network is off, or a page shows no progress for 5 seconds, the page's
// archive is shown instead, and an offline view with a retry button when there is none.
//
// Main queue only: the web view's delegate calls, the progress observation, the script
// evaluations and the time-out all run there.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ObserverList.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "vantelo/guides/Guide.h"
#include "vantelo/guides/GuideNavigationRules.h"
#include "vantelo/main/OverviewGuideScreen.h"

namespace vantelo {

class ReturnedToMainDelegate;

class ModalWebviewViewController : public ui::ViewController,
                                   public web::NavigationDelegate,
                                   public web::ScriptMessageHandler,
                                   public ui::ScrollViewDelegate,
                                   public OverviewGuideScreen {
public:
    ~ModalWebviewViewController() override;

    // OverviewGuideScreen: initialGuide := GUIDE_OVERVIEW, mainViewDelegate := the main screen.
    void openOverviewFromMainScreen(std::weak_ptr<ReturnedToMainDelegate> mainScreen) override;

    std::weak_ptr<ReturnedToMainDelegate> mainViewDelegate;
    std::optional<Guide> initialGuide;
    std::optional<GuideHash> guideHash;
    std::optional<std::string> currentURL;
    bool isLoadingNewPage = false;
    bool disableTimeout = false;
    bool timeoutHandlingEnabled = true;
    std::shared_ptr<foundation::DispatchWorkItem> showOfflineTimeoutTask;

    static constexpr const char* SUPPORT_LISTENER = "supportButtonListener";
    static constexpr const char* PDF_DOWNLOAD_LISTENER = "pdfDownloadListener";
    static constexpr const char* DIFFUSER_INSTRUCTIONS_LISTENER = "diffuserInstructionsListener";
    static constexpr const char* GO_BACK_LISTENER = "goBackListener";
    static constexpr const char* GET_ACCESSORY_LISTENER = "getAccessoryListener";
    static constexpr const char* LOG_LISTENER = "logHandler";
    std::optional<std::vector<std::string>> MESSAGE_HANDLERS;
    // Hosts whose pages stay in the web view (an embedded video platform and its ad network,
    // matched exactly or as a parent domain), and blank frames ("about:", only about:blank and
    // about:srcdoc).
    std::vector<std::string> URL_HOSTS_TO_BE_IGNORED;

    static constexpr double timeoutSeconds = 5.0;   // s without progress before the fallback
    static constexpr double firstLoadTimeout = 10;  // s, request time-out of the first load
    static constexpr double reloadTimeout = 60;     // s, request time-out of a retry

    ui::Outlet<web::WebView> webView{"webView"};
    ui::Outlet<ui::View> offlineView{"offlineView"};
    ui::Outlet<ui::ActivityIndicatorView> activityIndicator{"activityIndicator"};
    ui::Outlet<ui::Label> noConnectionTitleLabel{"noConnectionTitleLabel"};
    ui::Outlet<ui::Label> noConnectionTextLabel{"noConnectionTextLabel"};
    ui::Outlet<ui::Button> retryButton{"retryButton"};

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void closeButtonTapped(ui::Button& sender);
    void retryButtonTapped(ui::Button& sender);

    void buildURL();
    void setUpAndLoad();
    void addUserScripts();
    void startTimeout();
    void loadFromArchive();
    void reload();
    void goBack();

    // The user script's source: the page-init script, then the console capture.
    std::string userScriptSource() const;
    // Sets the class "isDirect" on the page's ".changeOnDirect" elements when `currentURL` is the
    // guide the screen was opened on, clears it otherwise. The flag is decided here and written
    // into the script as true or false.
    std::string stateScript() const;
    // The site's decision for a navigation, with what it opens outside. Public for the policy table.
    using Decision = GuideNavigationRules::Decision;
    Decision decide(const std::optional<std::string>& url, bool mainFrame) const;

    // web::NavigationDelegate
    void decidePolicyFor(web::WebView&, const web::NavigationAction& action,
                         std::function<void(web::NavigationActionPolicy)> decisionHandler) override;
    // An archive file is shown only as a guide of the site it records.
    void decidePolicyForResponse(web::WebView&, const web::NavigationResponse& response,
                                 std::function<void(web::NavigationResponsePolicy)> decisionHandler) override;
    void didStartProvisionalNavigation(web::WebView&, const web::Navigation&) override;
    void didCommit(web::WebView&, const web::Navigation&) override;
    void didFinish(web::WebView&, const web::Navigation&) override;
    void didFailProvisionalNavigation(web::WebView&, const web::Navigation&, const web::NavigationError&) override;
    void didFail(web::WebView&, const web::Navigation&, const web::NavigationError&) override;
    void webContentProcessDidTerminate(web::WebView&) override;
    // web::ScriptMessageHandler
    void userContentControllerDidReceive(web::UserContentController&, const web::ScriptMessage& message) override;
    // ui::ScrollViewDelegate
    void scrollViewWillBeginZooming(ui::ScrollView& scrollView) override;

private:
    void progressChanged(double progress);
    void evaluateStateScript();
    bool isTrustedMessage(const web::ScriptMessage& message) const;
    // The rules the cache shares, with this screen's hosts.
    GuideNavigationRules navigationRules() const;

    foundation::Observation progressObservation_;
    // Between a navigation's start and its end: progress outside it arms no time-out.
    bool navigationInFlight_ = false;
};

// The main screen's parts as the page script names them: the device's name for
// ".replaceDeviceName" (the catalogue's name of a model it lists, else the platform's model text).
std::string guideDeviceName();
// The text a script message's body stands for: a text as it is, a number in decimal, true or
// false; anything else (none, a list, a dictionary) the empty text.
std::string messageBodyText(const std::optional<foundation::PropertyValue>& body, bool& wasText);

}  // namespace vantelo
