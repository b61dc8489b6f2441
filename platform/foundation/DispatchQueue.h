#pragma once
// Dispatch queues. The main queue is the main run loop. Every other queue (the global queues and
// named serial queues) runs its work on a thread of its own in the program; in tests they are
// manual executors: work waits until the test drains the queue, so the order is deterministic.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <condition_variable>

namespace foundation {

// A block that can be cancelled before it runs.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block) : block_(std::move(block)) {}
    void perform();
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::function<void()> block_;
    std::atomic<bool> cancelled_{false};
};

enum class QualityOfService { background, utility, defaultQoS, userInitiated, userInteractive };

class DispatchQueue {
public:
    static DispatchQueue& main();
    static DispatchQueue& global(QualityOfService qos = QualityOfService::defaultQoS);

    // A named serial queue. In manual mode its work waits for drain().
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    bool isMain() const { return isMain_; }

    void async(std::function<void()> block);
    void async(const std::shared_ptr<DispatchWorkItem>& item);
    void asyncAfter(double delaySeconds, std::function<void()> block);
    void asyncAfter(double delaySeconds, const std::shared_ptr<DispatchWorkItem>& item);

    // Manual mode: runs what is queued, including work queued meanwhile; returns how many ran.
    std::size_t drain();
    std::size_t pendingCount() const;

    // Switches every queue except the main one between threads (false) and manual executors (true).
    static void setManualMode(bool manual);
    static bool manualMode();
    // Drains every non-main queue once; returns how many blocks ran.
    static std::size_t drainAll();
    // Drops queued work of every non-main queue (test isolation).
    static void discardAll();

private:
    struct MainTag {};
    DispatchQueue(std::string label, MainTag);
    void workerLoop();
    void ensureWorker();

    std::string label_;
    bool isMain_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    std::thread worker_;
    bool stopping_ = false;
};

}  // namespace foundation
