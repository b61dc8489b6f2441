/*
 * Implements a web view that loads pages by a series of asynchronous steps, each posted to the
 * main queue. `begin` asks the delegate's policy, then `start` fetches: local files on a reader
 * queue, http and https through the shared URL session with HTML parsed on the session's queue,
 * about:blank directly, and any other address as an unsupported-URL failure. Next come `received`
 * and `decideRedirect` (one redirect at a time), then `decideResponse`, `commit`, `decideFrames`
 * and a posted `finish`. `undecided_`, `provisional_` and `awaitingFinish_` hold the navigation at
 * each stage, and every callback checks its identifier or its `Pending` so that a superseded
 * navigation is ignored. Script messages and script evaluation are answered on the main queue, the
 * latter from answers registered by fragment.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchive.h"
#include "platform/web/WebArchiveLimits.h"

namespace web {
namespace {

// Local files above the archives' limit are refused rather than read into memory: the files
// the view loads are web archives, and no archive larger is ever written or read.
constexpr std::uintmax_t maximumFileSize = maximumArchiveBytes;

// Casting to unsigned char keeps `std::tolower` away from negative values, which would be
// undefined behaviour; only ASCII letters change, in the current C locale.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An exact comparison, so the media type must already be stripped of parameters such as ";
// charset=utf-8" and be lowercase, or the page is treated as not HTML.
bool isHtml(const std::string& mimeType) { return mimeType == "text/html" || mimeType == "application/xhtml+xml"; }

// Copies the bytes as they are, with no decoding by charset.
std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

// Only title, links and frames are replaced; the document's address, MIME type and archived
// address are left as set.
void describe(WebDocument& document, HtmlSummary summary) {
    document.title = std::move(summary.title);
    document.links = std::move(summary.links);
    document.frames = std::move(summary.frames);
}

// Documents that are not HTML keep an empty title and no links or frames. `baseURL` is what
// relative links resolve against.
void describe(WebDocument& document, const std::string& bytes, const std::string& baseURL) {
    if (!isHtml(document.mimeType)) return;
    describe(document, summarizeHtml(bytes, baseURL));
}

// The page of a local file: a web archive's main resource, or the file itself. Safe on any
// thread: the view reads files off the main queue.
std::variant<WebDocument, NavigationError> readFileDocument(const std::string& url) {
    // An address that does not split gives an empty path, which fails the size check below and is
    // reported as no file.
    const auto parts = splitURL(url);
    const std::filesystem::path path = parts ? parts->path : std::string();
    std::error_code failure;
    const auto size = std::filesystem::file_size(path, failure);
    // The size and the regular-file check share one error code: a missing path, a directory, or a
    // path whose size cannot be read all end here.
    if (failure || !std::filesystem::is_regular_file(path, failure)) {
        return NavigationError{NavigationError::fileDoesNotExist, "no file at " + path.string()};
    }
    // Checked before any allocation: a 17 MiB file is refused without reading a byte.
    if (size > maximumFileSize) {
        foundation::log("WebView: " + path.string() + " is larger than " + std::to_string(maximumFileSize) + " bytes");
        return NavigationError{NavigationError::noPermissionsToReadFile, "too large: " + path.string()};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return NavigationError{NavigationError::noPermissionsToReadFile, "cannot read " + path.string()};
    // The buffer is sized from the earlier size query; `gcount` trims it if fewer bytes were read.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    WebDocument document;
    document.url = url;
    const std::string extension = lowercased(path.extension().string());
    // Any file that parses as an archive is shown as one, whatever its extension. Its main
    // resource's own address, not the file's, becomes the base for links, and `archivedURL` later
    // serves `activateLink` as that base.
    if (auto archive = WebArchive::read(bytes)) {
        bytes = {};
        document.mimeType = lowercased(archive->mainResource.mimeType);
        document.archivedURL = archive->mainResource.url;
        describe(document, text(archive->mainResource.data), archive->mainResource.url);
    } else if (extension == ".webarchive") {
        foundation::log("WebView: " + path.string() + " is not a web archive");
        return NavigationError{NavigationError::cannotDecodeContentData, "not a web archive: " + path.string()};
    } else {
        document.mimeType = extension == ".html" || extension == ".htm" ? "text/html" : "application/octet-stream";
        describe(document, bytes, url);
    }
    return document;
}

// Files are read on a queue of their own, one at a time.
foundation::DispatchQueue& fileReaders() {
    // A function-local static, so the queue is made once, on first use, with thread-safe
    // initialisation.
    static const auto queue = foundation::DispatchQueue::make("WebViewFileReader");
    return *queue;
}

}  // namespace

// An address that does not split gives a default origin.
SecurityOrigin originOf(const std::string& url) {
    auto parts = splitURL(url);
    if (!parts) return {};
    return SecurityOrigin{parts->scheme, parts->host, parts->port};
}

// Handlers are held weakly: a name whose handler has gone may be added again, while a live one
// refuses a second handler of the same name.
bool UserContentController::add(std::weak_ptr<ScriptMessageHandler> handler, const std::string& name) {
    auto it = handlers_.find(name);
    if (it != handlers_.end() && !it->second.expired()) {
        foundation::log("WebView: a script message handler named " + name + " is already added");
        return false;
    }
    handlers_[name] = std::move(handler);
    return true;
}

// Names whose handler has expired are still listed.
std::vector<std::string> UserContentController::scriptMessageHandlerNames() const {
    std::vector<std::string> names;
    for (const auto& [name, handler] : handlers_) names.push_back(name);
    return names;
}

// Null both for an unknown name and for a handler that no longer exists.
std::shared_ptr<ScriptMessageHandler> UserContentController::handler(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : it->second.lock();
}

// While the list is not empty, `current_` is taken to be a valid index; `commit` is what keeps it
// so.
const BackForwardListItem* BackForwardList::currentItem() const {
    return items_.empty() ? nullptr : &items_[current_];
}
const BackForwardListItem* BackForwardList::backItem() const {
    return items_.empty() || current_ == 0 ? nullptr : &items_[current_ - 1];
}
// With an empty list, `current_ + 1 < 0` fails, so no item is returned.
const BackForwardListItem* BackForwardList::forwardItem() const {
    return current_ + 1 < items_.size() ? &items_[current_ + 1] : nullptr;
}
// The items before the current one, oldest first; `forwardList` gives those after it.
std::vector<BackForwardListItem> BackForwardList::backList() const {
    if (items_.empty()) return {};
    return {items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(current_)};
}
std::vector<BackForwardListItem> BackForwardList::forwardList() const {
    if (items_.empty()) return {};
    return {items_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, items_.end()};
}

// One navigation from its request to its commit. Closures hold the same shared object, so
// comparing it with `provisional_` tells whether their navigation is still the one under way.
struct WebView::Pending {
    std::shared_ptr<Navigation> navigation;
    foundation::URLRequest request;
    NavigationType type = NavigationType::other;
    std::optional<std::size_t> backForwardIndex;
    std::string readAccessURL;
    std::shared_ptr<foundation::URLSessionDataTask> task;
    std::shared_ptr<const HtmlSummary> summary;  // of the page received, read off the main queue
};

// A default controller is made when none is given, so `postScriptMessage` may always dereference
// it.
WebView::WebView(ui::Rect frame, WebViewConfiguration configuration)
    : ui::View(frame),
      configuration_(std::move(configuration)),
      scrollView_(std::make_shared<ui::ScrollView>(ui::Rect{0, 0, frame.width(), frame.height()})) {
    if (!configuration_.userContentController) {
        configuration_.userContentController = std::make_shared<UserContentController>();
    }
    // The observer captures the shared stop flag, not the view, so it stays valid after the view
    // is gone; setting the flag makes parsing on the session's queue stop.
    termination_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::willTerminateNotification, [stopped = readingStopped_](const foundation::Notification&) { *stopped = true; });
}

// Setting the shared flag stops a page parse still running on the session's queue, and the fetch
// under way is cancelled.
WebView::~WebView() {
    *readingStopped_ = true;
    if (provisional_ && provisional_->task) provisional_->task->cancel();
}

foundation::Observation WebView::observeEstimatedProgress(std::function<void(double)> observer) {
    return progressObservers_.add(std::move(observer));
}

std::shared_ptr<const Navigation> WebView::load(foundation::URLRequest request) {
    foundation::assertMainQueue("WebView::load");
    return begin(std::move(request), NavigationType::other, std::nullopt, {});
}

std::shared_ptr<const Navigation> WebView::loadFileURL(const std::string& url, const std::string& readAccessURL) {
    foundation::assertMainQueue("WebView::loadFileURL");
    auto file = splitURL(url);
    auto access = splitURL(readAccessURL);
    if (!file || !access || file->scheme != "file" || access->scheme != "file") {
        foundation::log("WebView: refused to load " + url + ": not a file address");
        return nullptr;
    }
    const auto path = std::filesystem::path(file->path).lexically_normal();
    const auto allowed = std::filesystem::path(access->path).lexically_normal();
    const auto relative = path.lexically_relative(allowed);
    if (!path.is_absolute() || relative.empty() || *relative.begin() == "..") {
        foundation::log("WebView: refused to load " + url + ": outside " + readAccessURL);
        return nullptr;
    }
    return begin(foundation::URLRequest(url), NavigationType::other, std::nullopt, readAccessURL);
}

// The target index is carried with the request; the list's `current_` only moves in `commit`, so a
// refused or failed back navigation leaves the list as it was.
std::shared_ptr<const Navigation> WebView::goBack() {
    foundation::assertMainQueue("WebView::goBack");
    const auto* item = backForwardList_.backItem();
    if (!item) return nullptr;
    return begin(foundation::URLRequest(item->url), NavigationType::backForward, backForwardList_.current_ - 1,
                 item->readAccessURL);
}

std::shared_ptr<const Navigation> WebView::goForward() {
    foundation::assertMainQueue("WebView::goForward");
    const auto* item = backForwardList_.forwardItem();
    if (!item) return nullptr;
    return begin(foundation::URLRequest(item->url), NavigationType::backForward, backForwardList_.current_ + 1,
                 item->readAccessURL);
}

// When an archive is shown, links resolve against the page's archived address; with no document
// the link is used as written.
std::shared_ptr<const Navigation> WebView::activateLink(const std::string& href) {
    foundation::assertMainQueue("WebView::activateLink");
    std::string base = document_ ? document_->archivedURL.value_or(document_->url) : std::string();
    auto resolved = base.empty() ? std::optional<std::string>(href) : resolveURL(base, href);
    if (!resolved) return nullptr;
    return begin(foundation::URLRequest(*resolved), NavigationType::linkActivated, std::nullopt, {});
}

// The policy decision is posted to a later turn of the main queue, so the caller has the returned
// navigation before any delegate callback. `undecided_` lets only the newest request reach a
// decision, and `decided` makes a handler called twice act once.
std::shared_ptr<const Navigation> WebView::begin(foundation::URLRequest request, NavigationType type,
                                                 std::optional<std::size_t> backForwardIndex,
                                                 std::string readAccessURL) {
    auto pending = std::make_shared<Pending>();
    pending->navigation = std::make_shared<Navigation>(Navigation{++lastIdentifier_, request.url});
    pending->request = std::move(request);
    pending->type = type;
    pending->backForwardIndex = backForwardIndex;
    pending->readAccessURL = std::move(readAccessURL);
    // A newer request supersedes one still waiting for its decision.
    undecided_ = pending->navigation->identifier;

    foundation::DispatchQueue::main().async([weak = foundation::weakFrom(this), pending] {
        auto self = weak.lock();
        if (!self || self->undecided_ != pending->navigation->identifier) return;
        auto decided = std::make_shared<bool>(false);
        auto handler = [weak, pending, decided](NavigationActionPolicy policy) {
            if (*decided) return;
            *decided = true;
            auto view = weak.lock();
            if (!view || view->undecided_ != pending->navigation->identifier) return;
            view->undecided_ = 0;
            // A refusal ends the navigation silently: no failure is reported to the delegate.
            if (policy == NavigationActionPolicy::allow) view->start(pending);
        };
        NavigationAction action{pending->request, self->mainFrame(), self->mainFrame(), pending->type};
        if (auto delegate = self->navigationDelegate()) {
            delegate->decidePolicyFor(*self, action, handler);
        } else {
            handler(NavigationActionPolicy::allow);
        }
    });
    return pending->navigation;
}

// A provisional navigation still under way is failed as cancelled first. Dropping
// `awaitingFinish_` keeps the earlier page's posted `finish` from reporting. The check after
// `didStartProvisionalNavigation` stops here if the delegate began or stopped a navigation from
// inside it.
void WebView::start(const std::shared_ptr<Pending>& pending) {
    if (provisional_) failProvisional(NavigationError{NavigationError::cancelled, "cancelled"});
    awaitingFinish_.reset();
    provisional_ = pending;
    url_ = pending->request.url;
    loading_ = true;
    loadedFrames_.clear();
    setProgress(0.1);
    if (auto delegate = navigationDelegate()) delegate->didStartProvisionalNavigation(*this, *pending->navigation);
    if (provisional_ != pending) return;  // the delegate stopped it or went elsewhere

    const auto identifier = pending->navigation->identifier;
    auto weak = foundation::weakFrom(this);
    auto& main = foundation::DispatchQueue::main();
    const auto parts = splitURL(pending->request.url);
    const std::string scheme = parts ? parts->scheme : std::string();
    // Files load only through loadFileURL, which names what may be read.
    if (scheme == "file" && !pending->readAccessURL.empty()) {
        // Read and parsed off the main queue: an archive may be 16 MiB.
        fileReaders().async([weak, identifier, url = pending->request.url] {
            auto outcome = readFileDocument(url);
            foundation::DispatchQueue::main().async([weak, identifier, outcome = std::move(outcome)]() mutable {
                if (auto self = weak.lock()) self->fileRead(identifier, std::move(outcome));
            });
        });
    } else if (scheme == "http" || scheme == "https") {
        // The session's queue only hands the outcome over: the view is touched on the main queue.
        // The page is read here too, as it arrives: a page may take the parser up to its time,
        // never the main queue's, and its reading stops once the view or the program ends.
        pending->task = foundation::URLSession::shared().dataTask(
            pending->request, [weak, identifier, asked = pending->request.url, stopped = readingStopped_](auto data, auto response,
                                                                                                          auto error) {
                // With no Content-Type header, the answer is taken as HTML.
                std::string mimeType = "text/html";
                std::vector<std::string> addresses;
                if (response) {
                    if (auto type = response->value("Content-Type")) mimeType = mediaTypeOf(*type);
                    // The redirect chain ends with the final address, which is also the base the
                    // summary's links are resolved against.
                    if (!response->url.empty()) addresses = response->addressesOrURL();
                }
                std::optional<NavigationError> failure;
                if (error) failure = NavigationError{static_cast<int>(error->code), error->description};
                std::shared_ptr<const HtmlSummary> summary;
                // Only an HTML answer without an error is parsed here. The bounds' stop check
                // reads the shared flag, so parsing ends when the view is destroyed or the
                // application terminates.
                if (!error && isHtml(mimeType)) {
                    HtmlParseBounds bounds;
                    bounds.stop = [stopped] { return stopped->load(); };
                    summary = std::make_shared<const HtmlSummary>(summarizeHtml(
                        data ? text(*data) : std::string(), addresses.empty() ? asked : addresses.back(), bounds));
                }
                foundation::DispatchQueue::main().async([weak, identifier, data = std::move(data), mimeType,
                                                         addresses = std::move(addresses), failure, summary]() mutable {
                    if (auto self = weak.lock()) {
                        self->received(identifier, std::move(data), mimeType, std::move(addresses), failure, std::move(summary));
                    }
                });
            });
        pending->task->resume();
    } else if (pending->request.url == "about:blank") {
        main.async([weak, identifier] {
            if (auto self = weak.lock()) self->received(identifier, foundation::Data{}, "text/html", {}, std::nullopt, nullptr);
        });
    } else {
        main.async([weak, identifier, url = pending->request.url] {
            if (auto self = weak.lock()) {
                self->received(identifier, std::nullopt, {}, {},
                               NavigationError{NavigationError::unsupportedURL, "unsupported URL: " + url}, nullptr);
            }
        });
    }
}

void WebView::received(std::uint64_t identifier, std::optional<foundation::Data> data, std::string mimeType,
                       std::vector<std::string> addresses, std::optional<NavigationError> error,
                       std::shared_ptr<const HtmlSummary> summary) {
    // An answer for a navigation that was replaced or failed meanwhile is dropped.
    if (!provisional_ || provisional_->navigation->identifier != identifier) return;
    provisional_->summary = std::move(summary);
    if (error) {
        failProvisional(std::move(*error));
        return;
    }
    const std::string asked = withoutFragment(provisional_->request.url);
    std::string address = addresses.empty() ? provisional_->request.url : addresses.back();
    if (addresses.size() <= 1 && withoutFragment(address) == asked) {
        commitResponse(data, std::move(mimeType), std::move(address));
        return;
    }
    // The address asked for was decided before the navigation started; every redirect after it
    // is decided on its own, as a link to it would be.
    if (addresses.empty()) addresses.push_back(address);
    if (addresses.size() > 1 && withoutFragment(addresses.front()) == asked) addresses.erase(addresses.begin());
    decideRedirect(provisional_, std::move(data), std::move(mimeType), std::move(addresses), 0);
}

void WebView::decideRedirect(const std::shared_ptr<Pending>& pending, std::optional<foundation::Data> data,
                             std::string mimeType, std::vector<std::string> redirects, std::size_t index) {
    // The address is copied, not referenced, because `redirects` is later moved into the handler.
    // `url_` shows the redirect's target while it is being decided.
    const std::string address = redirects[index];
    url_ = address;
    auto delegate = navigationDelegate();
    if (delegate) delegate->didReceiveServerRedirectForProvisionalNavigation(*this, *pending->navigation);
    // The redirect callback may itself have replaced or stopped the navigation.
    if (provisional_ != pending) return;
    auto decided = std::make_shared<bool>(false);
    auto handler = [weak = foundation::weakFrom(this), pending, decided, data = std::move(data),
                    mimeType = std::move(mimeType), redirects, index](NavigationActionPolicy policy) mutable {
        if (*decided) return;
        *decided = true;
        auto self = weak.lock();
        if (!self || self->provisional_ != pending) return;
        if (policy != NavigationActionPolicy::allow) {
            self->failProvisional(NavigationError{NavigationError::frameLoadInterruptedByPolicyChange,
                                                  "redirect to " + redirects[index] + " cancelled"});
        } else if (index + 1 < redirects.size()) {
            self->decideRedirect(pending, std::move(data), std::move(mimeType), std::move(redirects), index + 1);
        } else {
            self->commitResponse(data, mimeType, redirects[index]);
        }
    };
    if (!delegate) {
        handler(NavigationActionPolicy::allow);
        return;
    }
    delegate->decidePolicyFor(*this, NavigationAction{foundation::URLRequest(address), mainFrame(), mainFrame(), pending->type},
                              handler);
}

// The summary parsed on the session's queue is used when there is one; otherwise the page is
// parsed here on the main queue, as for about:blank, whose empty body is cheap.
void WebView::commitResponse(const std::optional<foundation::Data>& data, std::string mimeType, std::string address) {
    WebDocument document;
    document.url = std::move(address);
    document.mimeType = std::move(mimeType);
    if (provisional_ && provisional_->summary && isHtml(document.mimeType)) {
        describe(document, *provisional_->summary);
    } else {
        describe(document, data ? text(*data) : std::string(), document.url);
    }
    decideResponse(std::move(document));
}

// Stale results are dropped here, as in `received`.
void WebView::fileRead(std::uint64_t identifier, std::variant<WebDocument, NavigationError> outcome) {
    if (!provisional_ || provisional_->navigation->identifier != identifier) return;
    if (auto* error = std::get_if<NavigationError>(&outcome)) {
        failProvisional(std::move(*error));
        return;
    }
    decideResponse(std::move(std::get<WebDocument>(outcome)));
}

// Without a delegate the document commits at once. Otherwise the handler captures the current
// `Pending` and commits only if it is still provisional when the decision comes.
void WebView::decideResponse(WebDocument document) {
    auto delegate = navigationDelegate();
    if (!delegate) {
        commit(std::move(document));
        return;
    }
    auto pending = provisional_;
    const NavigationResponse response{document.url, document.mimeType, document.archivedURL, true};
    auto decided = std::make_shared<bool>(false);
    delegate->decidePolicyForResponse(
        *this, response,
        [weak = foundation::weakFrom(this), pending, decided, document = std::move(document)](NavigationResponsePolicy policy) mutable {
            if (*decided) return;
            *decided = true;
            auto self = weak.lock();
            if (!self || self->provisional_ != pending) return;
            if (policy == NavigationResponsePolicy::allow) {
                self->commit(std::move(document));
            } else {
                self->failProvisional(
                    NavigationError{NavigationError::frameLoadInterruptedByPolicyChange, "answer from " + document.url + " refused"});
            }
        });
}

// A back or forward index still in the list moves the current entry and refreshes its title.
// Otherwise the forward entries are cut off before appending: items [A, B, C] with current 0 and a
// new page D give [A, D] with current 1.
void WebView::commit(WebDocument document) {
    auto pending = std::move(provisional_);
    provisional_.reset();
    document_ = std::move(document);
    url_ = document_->url;
    auto& list = backForwardList_;
    if (pending->backForwardIndex && *pending->backForwardIndex < list.items_.size()) {
        list.current_ = *pending->backForwardIndex;
        list.items_[list.current_].title = document_->title;
    } else {
        if (!list.items_.empty()) list.items_.resize(list.current_ + 1);
        list.items_.push_back(BackForwardListItem{document_->url, document_->title, pending->readAccessURL});
        list.current_ = list.items_.size() - 1;
    }
    // Set before `didCommit`, so a `stopLoading` from the delegate turns into `didFail`, and the
    // check after the callback skips frames and finish when the delegate moved on.
    awaitingFinish_ = pending;
    setProgress(0.5);
    if (auto delegate = navigationDelegate()) delegate->didCommit(*this, *pending->navigation);
    if (awaitingFinish_ != pending) return;
    decideFrames(*document_);
    // Posted, not called, so `didFinish` always comes in a later turn than `didCommit`.
    foundation::DispatchQueue::main().async([weak = foundation::weakFrom(this), identifier = pending->navigation->identifier] {
        if (auto self = weak.lock()) self->finish(identifier);
    });
}

// Each frame is decided on its own. A frame is recorded only if the page it came from is still
// shown when its decision arrives; `start` clears the list for each new navigation.
void WebView::decideFrames(const WebDocument& document) {
    auto delegate = navigationDelegate();
    for (const auto& frame : document.frames) {
        auto record = [weak = foundation::weakFrom(this), frame, decided = std::make_shared<bool>(false),
                       page = document.url](NavigationActionPolicy policy) {
            if (*decided) return;
            *decided = true;
            auto self = weak.lock();
            // A decision arriving after the page changed concerns a frame no longer shown.
            if (!self || !self->document_ || self->document_->url != page) return;
            if (policy == NavigationActionPolicy::allow) self->loadedFrames_.push_back(frame);
        };
        if (!delegate) {
            record(NavigationActionPolicy::allow);
            continue;
        }
        // Frames are presented as subframes with their own origin, so a delegate can tell them
        // from the main page.
        NavigationAction action{foundation::URLRequest(frame), mainFrame(), FrameInfo{false, originOf(frame)},
                                NavigationType::other};
        delegate->decidePolicyFor(*this, action, record);
    }
}

// Only the navigation that committed and was not stopped or replaced meanwhile reports finishing.
void WebView::finish(std::uint64_t identifier) {
    if (!awaitingFinish_ || awaitingFinish_->navigation->identifier != identifier) return;
    auto navigation = awaitingFinish_->navigation;
    awaitingFinish_.reset();
    loading_ = false;
    setProgress(1.0);
    if (auto delegate = navigationDelegate()) delegate->didFinish(*this, *navigation);
}

// `provisional_` is emptied before the delegate is told, so a call back into the view from
// `didFailProvisionalNavigation` finds no navigation under way. The shown address goes back to the
// committed document's, or to none.
void WebView::failProvisional(NavigationError error) {
    auto pending = std::move(provisional_);
    provisional_.reset();
    if (!pending) return;
    if (pending->task) pending->task->cancel();
    loading_ = false;
    url_ = document_ ? std::optional<std::string>(document_->url) : std::nullopt;
    if (auto delegate = navigationDelegate()) delegate->didFailProvisionalNavigation(*this, *pending->navigation, error);
}

// Clearing `undecided_` drops a request still waiting for its policy without any callback. A
// provisional navigation fails as cancelled; a committed one not yet finished reports `didFail`
// instead.
void WebView::stopLoading() {
    foundation::assertMainQueue("WebView::stopLoading");
    undecided_ = 0;
    const NavigationError cancelled{NavigationError::cancelled, "cancelled"};
    if (provisional_) {
        failProvisional(cancelled);
    } else if (awaitingFinish_) {
        auto navigation = awaitingFinish_->navigation;
        awaitingFinish_.reset();
        loading_ = false;
        if (auto delegate = navigationDelegate()) delegate->didFail(*this, *navigation, cancelled);
    }
}

// Values are clamped to 0–1, and observers hear only of changes: a second call with 0.5 notifies
// no one.
void WebView::setProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == estimatedProgress_) return;
    estimatedProgress_ = progress;
    progressObservers_.notify(progress);
}

void WebView::reportProgress(double progress) {
    foundation::assertMainQueue("WebView::reportProgress");
    setProgress(progress);
}

// The delegate learns of the termination on a later turn of the main queue, and only if the view
// still exists.
void WebView::terminateContentProcess() {
    foundation::DispatchQueue::main().async([weak = foundation::weakFrom(this)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->navigationDelegate()) delegate->webContentProcessDidTerminate(*self);
    });
}

// The origin of the document shown; before any commit it is an empty origin.
FrameInfo WebView::mainFrame() const {
    return FrameInfo{true, document_ ? originOf(document_->url) : SecurityOrigin{}};
}

// Every script is recorded, even one without a completion. The first registered answer whose
// fragment occurs in the script supplies the result or the error; with no match, both are empty.
// The completion is posted and dropped if the view is gone by then.
void WebView::evaluateJavaScript(std::string script, JavaScriptCompletion completion) {
    foundation::assertMainQueue("WebView::evaluateJavaScript");
    evaluatedScripts_.push_back(script);
    if (!completion) return;
    std::optional<foundation::PropertyValue> result;
    std::optional<NavigationError> error;
    for (const auto& answer : answers_) {
        if (script.find(answer.fragment) == std::string::npos) continue;
        result = answer.result;
        if (answer.error) error = NavigationError{NavigationError::javaScriptError, *answer.error};
        break;
    }
    foundation::DispatchQueue::main().async(
        [weak = foundation::weakFrom(this), completion = std::move(completion), result, error] {
            if (weak.lock()) completion(result, error);
        });
}

void WebView::setJavaScriptResult(std::string fragment, foundation::PropertyValue result) {
    answers_.push_back(Answer{std::move(fragment), std::move(result), std::nullopt});
}

void WebView::setJavaScriptError(std::string fragment, std::string description) {
    answers_.push_back(Answer{std::move(fragment), std::nullopt, std::move(description)});
}

bool WebView::postScriptMessage(const std::string& name, std::optional<foundation::PropertyValue> body) {
    return postScriptMessage(name, std::move(body), mainFrame());
}

// Returns false at once when no live handler has the name. Delivery is posted, and the handler is
// looked up again then, so one that expired in between receives nothing.
bool WebView::postScriptMessage(const std::string& name, std::optional<foundation::PropertyValue> body,
                                FrameInfo frame) {
    foundation::assertMainQueue("WebView::postScriptMessage");
    const auto& controller = configuration_.userContentController;
    if (!controller->handler(name)) return false;
    ScriptMessage message{name, std::move(body), std::move(frame), foundation::weakFrom(this)};
    foundation::DispatchQueue::main().async(
        [weak = foundation::weakFrom(this), controller = std::weak_ptr<UserContentController>(controller),
         message = std::move(message)] {
            auto self = weak.lock();
            auto content = controller.lock();
            if (!self || !content) return;
            if (auto handler = content->handler(message.name)) handler->userContentControllerDidReceive(*content, message);
        });
    return true;
}

// A navigation under way is shown as loading its address; a page without a title is shown by its
// address alone.
std::optional<ui::SnapshotText> WebView::snapshotText() {
    if (provisional_) return ui::SnapshotText{"web", "loading " + provisional_->request.url};
    if (!document_) return ui::SnapshotText{"web", std::nullopt};
    std::string shown = document_->title.empty() ? document_->url : document_->title + " " + document_->url;
    return ui::SnapshotText{"web", std::move(shown)};
}

}  // namespace web
