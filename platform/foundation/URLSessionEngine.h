#pragma once
// The transfer thread behind a URL session: one libcurl multi handle driven by one thread, so any
// number of transfers run side by side and none waits for another. Completions are handed to the
// session's delegate queue. Internal to URLSession.
//
// Names are looked up by foundation::NameLookups, shared with every other client, never by curl's
// own resolver (one thread per transfer, left behind by a lookup that hangs): a transfer first
// waits for the addresses of its host, within its time-out on the main run loop's clock, and
// then hands them to curl with the transfer. A redirect to a host not looked up yet stops the
// transfer at curl's resolver, and it starts again once that host is looked up too. Where the
// environment names a proxy for the address (ProxyEnvironment.h), the proxy's name is the one
// looked up, the site's only for a proxy that is sent addresses (socks4, socks5).
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NameLookups.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSessionDataTask.h"

namespace foundation {

class URLSessionEngine : public std::enable_shared_from_this<URLSessionEngine> {
public:
    explicit URLSessionEngine(DispatchQueue& delegateQueue);
    ~URLSessionEngine();
    URLSessionEngine(const URLSessionEngine&) = delete;
    URLSessionEngine& operator=(const URLSessionEngine&) = delete;

    void resume(const std::shared_ptr<URLSessionDataTask>& task);
    void cancel(const std::shared_ptr<URLSessionDataTask>& task);
    // Stops the thread and drops running transfers without completing them.
    void shutdown();

    std::vector<URLRequest> resumedRequests() const;
    std::size_t runningTaskCount() const;
    bool waitUntilIdle(double timeoutSeconds, std::size_t stillRunning) const;

    struct Transfer;
    class LookupWaiter;

private:
    // The transfer thread: takes new and cancelled work, starts and cancels transfers, lets
    // curl move the data, completes the finished ones, and sleeps until something happens.
    void run();
    struct Work {
        std::deque<std::shared_ptr<URLSessionDataTask>> incoming;
        std::vector<std::shared_ptr<URLSessionDataTask>> cancelled;
        std::vector<std::pair<std::uint64_t, NameLookupResult>> lookedUp;
        std::vector<std::uint64_t> timedOut;
    };
    // False once the engine is shutting down.
    bool takeWork(Work& work);
    void startTransfer(std::shared_ptr<URLSessionDataTask> task);
    // Asks for the addresses of `host`; the transfer waits in `lookingUp_` until they come.
    void lookUp(std::unique_ptr<Transfer> transfer, const std::string& host, const std::string& port,
                Nanoseconds askedAt);
    // From the lookup's thread and the main run loop: handed to the transfer thread.
    void deliverLookup(std::uint64_t transferId, const NameLookupResult& result);
    void lookupTimedOut(std::uint64_t transferId);
    RunLoop::TaskId scheduleLookupDeadline(std::uint64_t transferId, Nanoseconds due);
    void onLookedUp(std::uint64_t transferId, const NameLookupResult& result);
    void onLookupTimedOut(std::uint64_t transferId);
    // Hands the transfer to curl with the addresses known so far.
    void addTransfer(std::unique_ptr<Transfer> transfer);
    void cancelTransfer(const std::shared_ptr<URLSessionDataTask>& task);
    void performTransfers();
    void finishTransfer(std::unique_ptr<Transfer> done, int curlResult);
    void abandonTransfers();
    void complete(const std::shared_ptr<URLSessionDataTask>& task, std::optional<Data> data,
                  std::optional<HTTPURLResponse> response, std::optional<URLError> error);

    DispatchQueue& delegateQueue_;
    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    std::deque<std::shared_ptr<URLSessionDataTask>> incoming_;
    std::vector<std::shared_ptr<URLSessionDataTask>> cancelled_;
    std::vector<std::pair<std::uint64_t, NameLookupResult>> lookedUp_;
    std::vector<std::uint64_t> timedOut_;
    std::uint64_t nextTransferId_ = 1;
    std::vector<URLRequest> resumed_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    void* multi_ = nullptr;  // CURLM*
    std::thread thread_;
    // Running transfers by their curl handle (CURL*); used by the transfer thread only.
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
    // Transfers waiting for a name lookup, by their number; transfer thread only.
    std::map<std::uint64_t, std::unique_ptr<Transfer>> lookingUp_;
};

}  // namespace foundation
