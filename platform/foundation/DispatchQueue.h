#pragma once
// Dispatch queues. The main queue is the main run loop. Every other queue (the global queues and
// named serial queues) runs its work on a thread of its own in the program; in tests they are
// manual executors: work waits until the test drains the queue, so the order is deterministic.
//
// Named queues are shared objects made by `make`: whoever hands work to a queue later (a capture
// output, a path monitor, delayed work) holds it as a `std::shared_ptr` or `std::weak_ptr`, so a
// queue destroyed while work for it is still pending is never touched again; that work is
// dropped. The main and global queues live for the whole program.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <thread>

namespace foundation {

// A block that can be cancelled before it runs.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block) : block_(std::move(block)) {}
    void perform();
    // It never runs after this, and it leaves the run loop at once with what its block holds,
    // rather than at its due time: a screen that reschedules a delayed item as often as it
    // appears would pile up cancelled ones, and a weak handle on a screen made by
    // std::make_shared keeps the screen's storage. A run already begun goes on to its end. Safe
    // from any thread.
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    friend class DispatchQueue;

    std::mutex mutex_;
    std::function<void()> block_;
    std::atomic<bool> cancelled_{false};
    std::optional<std::uint64_t> delay_;  // the run loop's task that holds it until its time
};

enum class QualityOfService { background, utility, defaultQoS, userInitiated, userInteractive };

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static DispatchQueue& main();
    static DispatchQueue& global(QualityOfService qos = QualityOfService::defaultQoS);

    // A named serial queue. In manual mode its work waits for drain().
    [[nodiscard]] static std::shared_ptr<DispatchQueue> make(std::string label);

    // The queue whose work runs on this thread now. Outside any queue's work the process's main
    // thread counts as the main queue (it is the thread that runs the main run loop); any other
    // thread is on no queue (nullptr).
    static DispatchQueue* current();
    bool isCurrent() const { return current() == this; }

    DispatchQueue(Passkey, std::string label, bool isMain);  // for make() only
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    bool isMain() const { return isMain_; }

    void async(std::function<void()> block);
    void async(const std::shared_ptr<DispatchWorkItem>& item);
    // The delay is kept by the main run loop; the queue is held weakly meanwhile.
    void asyncAfter(double delaySeconds, std::function<void()> block);
    void asyncAfter(double delaySeconds, const std::shared_ptr<DispatchWorkItem>& item);

    // Manual mode: runs what is queued, including work queued meanwhile; returns how many ran.
    std::size_t drain();
    std::size_t pendingCount() const;

    // Switches every queue except the main one between threads (false) and manual executors (true).
    static void setManualMode(bool manual);
    static bool manualMode();
    // Drains every non-main queue once, in the order the queues were made; returns how many
    // blocks ran.
    static std::size_t drainAll();
    // Drops queued work of every non-main queue (test isolation).
    static void discardAll();
    // Threads: waits, at most `timeoutSeconds` of real time in all, until no queue but the main
    // one has work queued or running, for a test whose queues are threads to look at what they
    // did. False when the time ran out. True means that at one moment every queue was quiet at
    // once: work that a queue hands to another before it ends is counted before its own is done,
    // so no queue's work can slip by between two queues being looked at.
    static bool waitUntilAllIdle(double timeoutSeconds);

    // Marks the work running on this thread as this queue's while it lives (the run loop for the
    // main queue, each queue's worker and drain for their own).
    class CurrentScope {
    public:
        explicit CurrentScope(DispatchQueue* queue);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        DispatchQueue* previous_;
    };

private:
    // Shared with the worker thread, which may outlive the queue when the queue's last owner
    // lets go of it from the queue's own work.
    struct Work {
        // What is still queued when the last holder lets go is dropped, and no longer counts as
        // work under way (waitUntilAllIdle).
        ~Work();
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> blocks;
        bool stopping = false;
        bool abandoned = false;
    };
    static void workerLoop(const std::shared_ptr<Work>& work, DispatchQueue* queue);
    void ensureWorker();

    std::string label_;
    bool isMain_ = false;
    std::uint64_t serial_ = 0;
    std::shared_ptr<Work> work_ = std::make_shared<Work>();
    std::thread worker_;  // guarded by work_->mutex
};

// The main-queue rule of the interface layer and timers: in development builds a call made on
// any other queue or thread prints `what` and the queue it ran on, then aborts; release builds
// check nothing.
void assertMainQueue(const char* what);

}  // namespace foundation
