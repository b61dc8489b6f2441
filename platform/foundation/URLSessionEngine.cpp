#include "platform/foundation/URLSessionEngine.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "platform/foundation/Log.h"
#include "platform/foundation/ProxyEnvironment.h"

namespace foundation {
namespace {
constexpr std::size_t kRecordedRequests = 256;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttpUrl(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    bool ok = false;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s(scheme);
            ok = (s == "http" || s == "https") && host && *host;
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(handle);
    return ok;
}

// Where an http(s) URL points: its host (an IPv6 address without brackets) and port.
struct Target {
    std::string scheme;
    std::string host;
    std::string port;
    bool isAddress = false;  // a numeric address, which needs no lookup

    std::string text() const { return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port; }
};

std::optional<Target> targetOf(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<Target> result;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        Target target{scheme, host, port};
        if (target.host.size() > 2 && target.host.front() == '[' && target.host.back() == ']') {
            target.host = target.host.substr(1, target.host.size() - 2);
            // A zone ("fe80::1%25eth0") is an address too.
            target.host = target.host.substr(0, target.host.find('%'));
        }
        unsigned char bytes[sizeof(in6_addr)];
        target.isAddress = ::inet_pton(AF_INET, target.host.c_str(), bytes) == 1 ||
                           ::inet_pton(AF_INET6, target.host.c_str(), bytes) == 1;
        result = std::move(target);
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(handle);
    return result;
}

// The names curl connects to for `target`, each with its port: the proxy's where one carries the
// transfer (the proxy looks up the site's name), the site's without one or through a proxy that
// is sent addresses. Numeric addresses need no lookup and are not named.
std::vector<std::pair<std::string, std::string>> namesToLookUp(const Target& target, const std::string& noProxy) {
    std::vector<std::pair<std::string, std::string>> names;
    const auto proxy = proxyFor(target.scheme, target.host, noProxy, processEnvironmentVariable);
    if (proxy && !proxy->isAddress) names.emplace_back(proxy->host, proxy->port);
    if ((!proxy || !proxy->looksUpNames) && !target.isAddress) names.emplace_back(target.host, target.port);
    return names;
}

// A request without a time-out of its own still gives up on a name lookup after the usual one.
double lookupTimeout(const URLRequest& request) {
    const double timeout = request.timeoutInterval;
    return std::isfinite(timeout) && timeout > 0 ? std::min(timeout, 1e6) : URLRequest().timeoutInterval;
}

// What the header fields of one answer may take: more is no server's header but one that never
// ends, which curl would gather for as long as the request's time-out lets it.
constexpr std::size_t kMaximumHeaderBytes = 256 * 1024;

// Redirects to hosts not looked up yet: each starts the transfer again, at most this often.
constexpr int kMaximumRestarts = 16;

URLError::Code errorCode(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return URLError::timedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return URLError::cannotFindHost;
        case CURLE_COULDNT_CONNECT: return URLError::cannotConnectToHost;
        case CURLE_URL_MALFORMAT: return URLError::badURL;
        case CURLE_UNSUPPORTED_PROTOCOL: return URLError::unsupportedURL;
        case CURLE_PEER_FAILED_VERIFICATION: return URLError::serverCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: return URLError::secureConnectionFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE: return URLError::networkConnectionLost;
        case CURLE_WEIRD_SERVER_REPLY: return URLError::cannotParseResponse;
        case CURLE_BAD_CONTENT_ENCODING: return URLError::cannotDecodeContentData;
        case CURLE_FILESIZE_EXCEEDED: return URLError::dataLengthExceedsMaximum;
        case CURLE_TOO_MANY_REDIRECTS: return URLError::httpTooManyRedirects;
        case CURLE_ABORTED_BY_CALLBACK: return URLError::cancelled;
        default: return URLError::unknown;
    }
}

}  // namespace

struct URLSessionEngine::Transfer {
    std::shared_ptr<URLSessionDataTask> task;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // what is sent; curl reads it in place
    Data received;
    std::size_t maximumBytes = URLRequest::defaultMaximumResponseBytes;
    bool tooLarge = false;  // the body passed maximumBytes; the transfer was stopped
    std::vector<std::pair<std::string, std::string>> headerFields;
    std::string noProxy;  // the hosts reached without the environment's proxy
    std::size_t headerBytes = 0;     // of the answer under way
    bool headersTooLarge = false;  // they passed kMaximumHeaderBytes; the transfer was stopped
    std::vector<std::string> addresses;  // each address an answer came from, in order
    char errorText[CURL_ERROR_SIZE] = {};

    // Name resolution: the addresses of each host looked up for this transfer (its own, and
    // those its redirects named), handed to curl for each port it has gone to.
    std::uint64_t id = 0;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    std::map<std::string, std::vector<std::string>> hostAddresses;
    std::set<std::string> ports;
    curl_slist* resolve = nullptr;
    std::string lookingFor;  // the host being looked up
    // What curl's resolver was refused: a redirect's host, or a port it has no addresses for.
    std::optional<std::pair<std::string, std::string>> missing;  // host, port
    int restarts = 0;
    RunLoop::TaskId deadline = 0;  // ends the lookup phase, on the main run loop
    std::shared_ptr<NameLookupWaiter> waiter;

    ~Transfer() {
        if (deadline) RunLoop::main().cancel(deadline);
        if (headers) curl_slist_free_all(headers);
        if (resolve) curl_slist_free_all(resolve);
        if (easy) curl_easy_cleanup(easy);
    }
};

class URLSessionEngine::LookupWaiter final : public NameLookupWaiter {
public:
    LookupWaiter(std::weak_ptr<URLSessionEngine> engine, std::uint64_t transferId)
        : engine_(std::move(engine)), transferId_(transferId) {}
    void answered(const NameLookupResult& result) override {
        if (const auto engine = engine_.lock()) engine->deliverLookup(transferId_, result);
    }

private:
    std::weak_ptr<URLSessionEngine> engine_;
    std::uint64_t transferId_;
};

namespace {

std::size_t onData(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<URLSessionEngine::Transfer*>(context);
    if (size * count > transfer->maximumBytes - std::min(transfer->maximumBytes, transfer->received.size())) {
        transfer->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    // The buffer never grows past the cap, and takes the declared length at once: a transfer holds
    // what its body is, not the next power of two above it, nor two buffers while it moves.
    auto& received = transfer->received;
    if (received.capacity() == 0) {
        curl_off_t declared = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0 && static_cast<std::uint64_t>(declared) <= transfer->maximumBytes) {
            received.reserve(static_cast<std::size_t>(declared));
        }
    }
    if (const std::size_t needed = received.size() + size * count; needed > received.capacity()) {
        received.reserve(std::min(std::max(needed, 2 * received.capacity()), transfer->maximumBytes));
    }
    transfer->received.insert(transfer->received.end(), reinterpret_cast<std::uint8_t*>(bytes),
                              reinterpret_cast<std::uint8_t*>(bytes) + size * count);
    return size * count;
}

std::string trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<URLSessionEngine::Transfer*>(context);
    std::string_view line(bytes, size * count);
    if (line.starts_with("HTTP/")) transfer->headerBytes = 0;
    transfer->headerBytes += line.size();
    if (transfer->headerBytes > kMaximumHeaderBytes) {
        transfer->headersTooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    // Each answer (an interim 100, a redirect, the final one) starts with its status line; only
    // the last answer's fields are the response's.
    if (line.starts_with("HTTP/")) {
        transfer->headerFields.clear();
        // While an answer's header arrives, the effective address is the one that answers.
        char* address = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &address);
        if (address && (transfer->addresses.empty() || transfer->addresses.back() != address)) {
            transfer->addresses.emplace_back(address);
        }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer->headerFields.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * count;
}

// Curl is about to look up a name itself, on a thread of its own (which name, it does not say):
// refused while one of the names it connects to for the address under way has no addresses here
// yet at its port (the transfer ends with CURLE_COULDNT_RESOLVE_HOST or _PROXY and starts again
// once that name is looked up here). Let through when all have, which is an entry curl let
// expire, and for an address, which curl reads without a thread.
int onResolverStart(void*, void*, void* context) {
    auto* transfer = static_cast<URLSessionEngine::Transfer*>(context);
    char* effective = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
    auto target = effective ? targetOf(effective) : std::nullopt;
    if (!target) return 0;
    for (const auto& [host, port] : namesToLookUp(*target, transfer->noProxy)) {
        if (transfer->hostAddresses.contains(host) && transfer->ports.contains(port)) continue;
        transfer->missing = std::pair{host, port};
        return 1;
    }
    return 0;
}

}  // namespace

URLSessionEngine::URLSessionEngine(DispatchQueue& delegateQueue) : delegateQueue_(delegateQueue) {
    initialiseCurlOnce();
    multi_ = curl_multi_init();
}

URLSessionEngine::~URLSessionEngine() {
    shutdown();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void URLSessionEngine::shutdown() {
    // Taken under the lock that `resume` starts it under: once stopping, no thread starts, and
    // one that started before is joined here.
    std::thread transfers;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        transfers = std::move(thread_);
    }
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (transfers.joinable()) transfers.join();
    std::lock_guard lock(mutex_);
    running_ = 0;
    for (const auto& task : incoming_) RunLoop::main().cancel(task->lookupDeadline_);
    incoming_.clear();
    idle_.notify_all();
}

void URLSessionEngine::resume(const std::shared_ptr<URLSessionDataTask>& task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // A recorder of what was sent, kept to the most recent requests.
        if (resumed_.size() >= kRecordedRequests) resumed_.erase(resumed_.begin());
        resumed_.push_back(task->request_);
        ++running_;
        task->transferId_ = nextTransferId_++;
    }
    task->resumedAt_ = RunLoop::main().now();
    // As OpenSSL reads them for the WebSocket client: each replaces the system's file or folder
    // of authorities. libcurl itself never looks at them.
    for (auto [variable, path] : {std::pair{"SSL_CERT_FILE", &task->trustFile_}, std::pair{"SSL_CERT_DIR", &task->trustFolder_}}) {
        if (const char* value = std::getenv(variable); value && *value) *path = value;
    }
    if (!multi_ || !isHttpUrl(task->request_.url)) {
        complete(task, std::nullopt, std::nullopt,
                 URLError{URLError::badURL, "not an absolute http(s) URL: " + task->request_.url});
        return;
    }
    // Counted from the resume, whenever the transfer thread gets to the lookup.
    task->lookupDeadline_ = scheduleLookupDeadline(
        task->transferId_, task->resumedAt_ + secondsToNanoseconds(lookupTimeout(task->request_)));
    std::lock_guard lock(mutex_);
    // Shut down meanwhile: dropped, as the transfers under way were.
    if (stopping_) {
        RunLoop::main().cancel(task->lookupDeadline_);
        return;
    }
    incoming_.push_back(task);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void URLSessionEngine::cancel(const std::shared_ptr<URLSessionDataTask>& task) {
    std::shared_ptr<URLSessionDataTask> waiting;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find(incoming_.begin(), incoming_.end(), task);
        if (it != incoming_.end()) {
            waiting = *it;
            incoming_.erase(it);
        } else {
            cancelled_.push_back(task);
            if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
        }
    }
    if (!waiting) return;
    RunLoop::main().cancel(waiting->lookupDeadline_);
    complete(waiting, std::nullopt, std::nullopt, URLError{URLError::cancelled, "cancelled"});
}

RunLoop::TaskId URLSessionEngine::scheduleLookupDeadline(std::uint64_t transferId, Nanoseconds due) {
    return RunLoop::main().schedule(due, [engine = weak_from_this(), transferId] {
        if (const auto alive = engine.lock()) alive->lookupTimedOut(transferId);
    });
}

void URLSessionEngine::deliverLookup(std::uint64_t transferId, const NameLookupResult& result) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    lookedUp_.emplace_back(transferId, result);
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void URLSessionEngine::lookupTimedOut(std::uint64_t transferId) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    timedOut_.push_back(transferId);
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void URLSessionEngine::complete(const std::shared_ptr<URLSessionDataTask>& task, std::optional<Data> data,
                                std::optional<HTTPURLResponse> response, std::optional<URLError> error) {
    task->state_ = URLSessionDataTask::State::completed;
    if (auto completion = std::move(task->completion_)) {
        delegateQueue_.async([completion = std::move(completion), data = std::move(data),
                              response = std::move(response), error = std::move(error)]() mutable {
            completion(std::move(data), std::move(response), std::move(error));
        });
    }
    std::lock_guard lock(mutex_);
    if (running_ > 0) --running_;
    idle_.notify_all();
}

namespace {

// Sets up one transfer of `request` on its handle: http(s) only, redirects followed, the
// request's own timeout, body and header fields.
void configure(URLSessionEngine::Transfer& transfer, const URLRequest& request, const std::string& noProxy) {
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Name lookups run on curl's resolver thread, which cannot be stopped. Without this, ending a
    // transfer whose lookup hangs (a time-out, a cancel, the session's shutdown) waits for that
    // thread, for as long as the resolver takes; with it, the thread is left to end on its own.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    transfer.maximumBytes = request.maximumResponseBytes;
    // A declared length above the cap is refused before any of the body arrives.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(
                         request.maximumResponseBytes, static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max()))));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    double timeout = request.timeoutInterval;
    if (std::isfinite(timeout) && timeout > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(std::min(timeout, 1e6) * 1000)));
    }
    if (request.httpBody) {
        transfer.body.assign(request.httpBody->begin(), request.httpBody->end());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.c_str());
    }
    if (request.httpMethod != "GET" || request.httpBody) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
    }
    // The transport adds no header of its own beyond Host, Accept and Content-Length: a body
    // is not declared as a form, and no 100-continue round trip is asked for.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type:");
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [name, value] : request.allHTTPHeaderFields) {
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            continue;  // a field that would split the header block is not sent
        }
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    transfer.headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

}  // namespace

void URLSessionEngine::run() {
    Work work;
    while (takeWork(work)) {
        // Started first: a time-out or a cancel taken with its transfer finds it.
        for (auto& task : work.incoming) startTransfer(std::move(task));
        for (const auto& [id, result] : work.lookedUp) onLookedUp(id, result);
        for (const auto id : work.timedOut) onLookupTimedOut(id);
        for (const auto& task : work.cancelled) cancelTransfer(task);
        work = {};
        performTransfers();
        // Sleeps until a socket is ready, a wake-up (new work, a cancel, shutdown) or a second.
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, 1000, nullptr);
    }
    abandonTransfers();
}

bool URLSessionEngine::takeWork(Work& work) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    work.incoming.swap(incoming_);
    work.cancelled.swap(cancelled_);
    work.lookedUp.swap(lookedUp_);
    work.timedOut.swap(timedOut_);
    return true;
}

void URLSessionEngine::startTransfer(std::shared_ptr<URLSessionDataTask> task) {
    auto transfer = std::make_unique<Transfer>();
    transfer->task = std::move(task);
    transfer->id = transfer->task->transferId_;
    transfer->deadline = std::exchange(transfer->task->lookupDeadline_, 0);
    transfer->easy = curl_easy_init();
    const auto target = targetOf(transfer->task->request_.url);
    if (!transfer->easy || !target) {
        complete(transfer->task, std::nullopt, std::nullopt, URLError{URLError::unknown, "no transfer handle"});
        return;
    }
    // Read as curl reads the proxy variables, when the transfer starts.
    transfer->noProxy = noProxyList(processEnvironmentVariable);
    configure(*transfer, transfer->task->request_, transfer->noProxy);
    const auto& resumed = *transfer->task;
    if (!resumed.trustFile_.empty()) curl_easy_setopt(transfer->easy, CURLOPT_CAINFO, resumed.trustFile_.c_str());
    if (!resumed.trustFolder_.empty()) curl_easy_setopt(transfer->easy, CURLOPT_CAPATH, resumed.trustFolder_.c_str());
    curl_easy_setopt(transfer->easy, CURLOPT_RESOLVER_START_FUNCTION, &onResolverStart);
    curl_easy_setopt(transfer->easy, CURLOPT_RESOLVER_START_DATA, transfer.get());
    // A redirect from http to https on the same host needs no second start.
    transfer->ports = {target->port, "80", "443"};
    // Where a proxy carries the transfer, its name is the one looked up: the site's may be known
    // to the proxy alone.
    if (const auto proxy = proxyFor(target->scheme, target->host, transfer->noProxy, processEnvironmentVariable)) {
        transfer->ports.insert(proxy->port);
    }
    const auto names = namesToLookUp(*target, transfer->noProxy);
    if (names.empty()) return addTransfer(std::move(transfer));
    lookUp(std::move(transfer), names.front().first, names.front().second, resumed.resumedAt_);
}

void URLSessionEngine::lookUp(std::unique_ptr<Transfer> transfer, const std::string& host, const std::string& port,
                              Nanoseconds askedAt) {
    const auto id = transfer->id;
    const double timeout = lookupTimeout(transfer->task->request_);
    if (!transfer->deadline) {
        transfer->deadline = scheduleLookupDeadline(id, transfer->task->resumedAt_ + secondsToNanoseconds(timeout));
    }
    transfer->lookingFor = host;
    // Owned by the waiting transfer: once that is gone, the answer goes nowhere.
    auto waiter = std::make_shared<LookupWaiter>(weak_from_this(), id);
    auto& waiting = lookingUp_[id] = std::move(transfer);
    waiting->waiter = waiter;
    if (!NameLookups::shared().lookUp(host, port, askedAt, timeout, waiter)) {
        auto failed = std::move(waiting);
        lookingUp_.erase(id);
        complete(failed->task, std::nullopt, std::nullopt, URLError{URLError::unknown, "no thread for the name lookup"});
    }
}

void URLSessionEngine::onLookedUp(std::uint64_t transferId, const NameLookupResult& result) {
    const auto found = lookingUp_.find(transferId);
    if (found == lookingUp_.end()) return;
    auto transfer = std::move(found->second);
    lookingUp_.erase(found);
    transfer->waiter.reset();
    if (result.addresses.empty()) {
        complete(transfer->task, std::nullopt, std::nullopt,
                 URLError{URLError::cannotFindHost, "Could not resolve host: " + transfer->lookingFor +
                                                        (result.error.empty() ? "" : " (" + result.error + ")")});
        return;
    }
    transfer->hostAddresses[transfer->lookingFor] = result.addresses;
    addTransfer(std::move(transfer));
}

void URLSessionEngine::onLookupTimedOut(std::uint64_t transferId) {
    const auto found = lookingUp_.find(transferId);
    if (found == lookingUp_.end()) return;
    auto transfer = std::move(found->second);
    lookingUp_.erase(found);
    transfer->deadline = 0;  // it has run
    complete(transfer->task, std::nullopt, std::nullopt,
             URLError{URLError::timedOut, "The name lookup of " + transfer->lookingFor +
                                              " did not answer within the request's time-out"});
}

void URLSessionEngine::addTransfer(std::unique_ptr<Transfer> transfer) {
    if (transfer->deadline) RunLoop::main().cancel(std::exchange(transfer->deadline, 0));
    CURL* easy = transfer->easy;
    const auto& request = transfer->task->request_;
    // "+": an entry curl may let expire, unlike one given for good.
    if (transfer->resolve) curl_slist_free_all(std::exchange(transfer->resolve, nullptr));
    for (const auto& [host, found] : transfer->hostAddresses) {
        std::string addresses;
        for (const auto& address : found) {
            if (!addresses.empty()) addresses += ",";
            addresses += address.find(':') != std::string::npos ? "[" + address + "]" : address;
        }
        for (const auto& port : transfer->ports) {
            transfer->resolve = curl_slist_append(transfer->resolve, ("+" + host + ":" + port + ":" + addresses).c_str());
        }
    }
    curl_easy_setopt(easy, CURLOPT_RESOLVE, transfer->resolve);
    // The time the lookup took counts against the request's time-out: real time, as curl's.
    if (std::isfinite(request.timeoutInterval) && request.timeoutInterval > 0) {
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - transfer->startedAt).count();
        const double left = std::max(std::min(request.timeoutInterval, 1e6) - spent, 0.001);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(left * 1000)));
    }
    // A start again after a redirect's host was looked up begins with the request itself.
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    transfer->received.clear();
    transfer->tooLarge = false;
    transfer->headerFields.clear();
    transfer->headerBytes = 0;
    transfer->headersTooLarge = false;
    transfer->addresses.clear();
    transfer->errorText[0] = '\0';
    transfer->missing.reset();
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        complete(transfer->task, std::nullopt, std::nullopt, URLError{URLError::unknown, "transfer not started"});
        return;
    }
    transfer->task->state_ = URLSessionDataTask::State::running;
    transfers_.emplace(easy, std::move(transfer));
}

void URLSessionEngine::cancelTransfer(const std::shared_ptr<URLSessionDataTask>& task) {
    const auto waiting = std::find_if(lookingUp_.begin(), lookingUp_.end(), [&](const auto& entry) { return entry.second->task == task; });
    if (waiting != lookingUp_.end()) {
        auto done = std::move(waiting->second);
        lookingUp_.erase(waiting);
        complete(done->task, std::nullopt, std::nullopt, URLError{URLError::cancelled, "cancelled"});
        return;
    }
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& entry) { return entry.second->task == task; });
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->first);
    auto done = std::move(it->second);
    transfers_.erase(it);
    complete(done->task, std::nullopt, std::nullopt, URLError{URLError::cancelled, "cancelled"});
}

void URLSessionEngine::performTransfers() {
    auto* multi = static_cast<CURLM*>(multi_);
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto it = transfers_.find(easy);
        if (it == transfers_.end()) continue;
        auto done = std::move(it->second);
        transfers_.erase(it);
        finishTransfer(std::move(done), result);
    }
}

void URLSessionEngine::finishTransfer(std::unique_ptr<Transfer> finished, int curlResult) {
    auto result = static_cast<CURLcode>(curlResult);
    if ((result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY) && finished->missing &&
        finished->restarts < kMaximumRestarts) {
        ++finished->restarts;
        const auto [host, port] = *std::exchange(finished->missing, std::nullopt);
        finished->ports.insert(port);
        if (finished->hostAddresses.contains(host)) return addTransfer(std::move(finished));
        return lookUp(std::move(finished), host, port, RunLoop::main().now());
    }
    Transfer& done = *finished;
    if (done.headersTooLarge) {
        complete(done.task, std::nullopt, std::nullopt,
                 URLError{URLError::dataLengthExceedsMaximum,
                          "response header larger than " + std::to_string(kMaximumHeaderBytes) + " bytes"});
        return;
    }
    if (done.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        complete(done.task, std::nullopt, std::nullopt,
                 URLError{URLError::dataLengthExceedsMaximum,
                          "response larger than " + std::to_string(done.maximumBytes) + " bytes"});
        return;
    }
    if (result != CURLE_OK) {
        std::string text = done.errorText[0] ? done.errorText : curl_easy_strerror(result);
        // A refused certificate is what a lab mends on its server or in the trust store: the log
        // says so whoever made the request, as the WebSocket client's does.
        if (result == CURLE_PEER_FAILED_VERIFICATION) {
            char* effective = nullptr;
            curl_easy_getinfo(done.easy, CURLINFO_EFFECTIVE_URL, &effective);
            const std::string url = effective ? effective : done.task->request_.url;
            const auto target = targetOf(url);
            delegateQueue_.async([line = "URLSession | The certificate of " + (target ? target->text() : url) +
                                         " was refused: " + text] { log(line); });
        }
        complete(done.task, std::nullopt, std::nullopt, URLError{errorCode(result), text});
        return;
    }
    HTTPURLResponse response;
    long status = 0;
    curl_easy_getinfo(done.easy, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(done.easy, CURLINFO_EFFECTIVE_URL, &effective);
    response.statusCode = static_cast<int>(status);
    response.url = effective ? effective : done.task->request_.url;
    response.headerFields = std::move(done.headerFields);
    response.addresses = std::move(done.addresses);
    if (response.addresses.empty() || response.addresses.back() != response.url) response.addresses.push_back(response.url);
    complete(done.task, std::move(done.received), std::move(response), std::nullopt);
}

void URLSessionEngine::abandonTransfers() {
    for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    transfers_.clear();
    lookingUp_.clear();
}

std::vector<URLRequest> URLSessionEngine::resumedRequests() const {
    std::lock_guard lock(mutex_);
    return resumed_;
}

std::size_t URLSessionEngine::runningTaskCount() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool URLSessionEngine::waitUntilIdle(double timeoutSeconds, std::size_t stillRunning) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [&] { return running_ <= stillRunning; });
}

}  // namespace foundation
