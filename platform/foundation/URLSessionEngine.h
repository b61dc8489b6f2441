#pragma once
// The transfer thread behind a URL session: one libcurl multi handle driven by one thread, so any
// number of transfers run side by side and none waits for another. Completions are handed to the
// session's delegate queue. Internal to URLSession.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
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

private:
    // The transfer thread: takes new and cancelled work, starts and cancels transfers, lets
    // curl move the data, completes the finished ones, and sleeps until something happens.
    void run();
    // False once the engine is shutting down.
    bool takeWork(std::deque<std::shared_ptr<URLSessionDataTask>>& incoming,
                  std::vector<std::shared_ptr<URLSessionDataTask>>& cancelled);
    void startTransfer(std::shared_ptr<URLSessionDataTask> task, const std::string& noProxy);
    void cancelTransfer(const std::shared_ptr<URLSessionDataTask>& task);
    void performTransfers();
    void finishTransfer(Transfer& done, int curlResult);
    void abandonTransfers();
    void complete(const std::shared_ptr<URLSessionDataTask>& task, std::optional<Data> data,
                  std::optional<HTTPURLResponse> response, std::optional<URLError> error);

    DispatchQueue& delegateQueue_;
    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    std::deque<std::shared_ptr<URLSessionDataTask>> incoming_;
    std::vector<std::shared_ptr<URLSessionDataTask>> cancelled_;
    std::vector<URLRequest> resumed_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    void* multi_ = nullptr;  // CURLM*
    std::thread thread_;
    // Running transfers by their curl handle (CURL*); used by the transfer thread only.
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace foundation
