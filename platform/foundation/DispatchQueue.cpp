#include "platform/foundation/DispatchQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace foundation {
namespace {
std::atomic<bool> manual{false};

// Queues by the order they were made, so that a drain of all of them is the same on every run.
std::mutex registryMutex;
std::uint64_t nextSerial = 1;
std::map<std::uint64_t, std::weak_ptr<DispatchQueue>>& registry() {
    static auto* queues = new std::map<std::uint64_t, std::weak_ptr<DispatchQueue>>;
    return *queues;
}

thread_local DispatchQueue* currentQueue = nullptr;

// The blocks queued or running on every queue but the main one, as one count. Looking at the
// queues one after another cannot tell that they are all quiet: a queue not looked at yet may
// hand work to one already found quiet and end before its own turn comes. A block counts from
// the moment it is queued until it has run and what it held is gone, so work it hands on is
// counted before its own stops counting, and the count is never zero while work remains.
struct UnfinishedWork {
    std::mutex mutex;
    std::condition_variable none;
    std::size_t count = 0;
};
UnfinishedWork& unfinishedWork() {
    static auto* work = new UnfinishedWork;  // never destroyed: queues may outlive static objects
    return *work;
}
void workQueued() {
    auto& work = unfinishedWork();
    std::lock_guard lock(work.mutex);
    ++work.count;
}
void workFinished(std::size_t blocks = 1) {
    if (blocks == 0) return;
    auto& work = unfinishedWork();
    std::lock_guard lock(work.mutex);
    work.count -= blocks;
    if (work.count == 0) work.none.notify_all();
}

bool onProcessMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

std::vector<std::shared_ptr<DispatchQueue>> registeredQueues() {
    std::vector<std::shared_ptr<DispatchQueue>> queues;
    std::lock_guard lock(registryMutex);
    for (auto& [serial, weak] : registry())
        if (auto queue = weak.lock()) queues.push_back(std::move(queue));
    return queues;
}
}  // namespace

void DispatchWorkItem::perform() {
    std::function<void()> block;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        block = block_;  // a copy: the block may cancel its own item while it runs
    }
    if (block) block();
}

void DispatchWorkItem::cancel() {
    std::function<void()> dropped;
    std::optional<std::uint64_t> delay;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        dropped = std::exchange(block_, nullptr);
        delay = std::exchange(delay_, std::nullopt);
    }
    // Outside the lock: what the block held may cancel other items as it goes. (A task already
    // run is no longer the run loop's, and cancelling it does nothing.)
    if (delay) RunLoop::main().cancel(*delay);
}

DispatchQueue& DispatchQueue::main() {
    // Never destroyed: work may still be posted to it while the program exits.
    static auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<DispatchQueue>(Passkey{}, "main", true));
    return **queue;
}

DispatchQueue& DispatchQueue::global(QualityOfService qos) {
    // Never destroyed, like the main queue: work may still be queued while the program exits.
    static auto* queues = new std::array<std::shared_ptr<DispatchQueue>, 5>{
        make("global.background"), make("global.utility"), make("global.default"),
        make("global.userInitiated"), make("global.userInteractive"),
    };
    switch (qos) {
        case QualityOfService::background: return *(*queues)[0];
        case QualityOfService::utility: return *(*queues)[1];
        case QualityOfService::userInitiated: return *(*queues)[3];
        case QualityOfService::userInteractive: return *(*queues)[4];
        default: return *(*queues)[2];
    }
}

std::shared_ptr<DispatchQueue> DispatchQueue::make(std::string label) {
    auto queue = std::make_shared<DispatchQueue>(Passkey{}, std::move(label), false);
    std::lock_guard lock(registryMutex);
    queue->serial_ = nextSerial++;
    registry().emplace(queue->serial_, queue);
    return queue;
}

DispatchQueue::Work::~Work() {
    const std::size_t dropped = blocks.size();
    blocks.clear();  // what they hold goes before they stop counting
    workFinished(dropped);
}

DispatchQueue::DispatchQueue(Passkey, std::string label, bool isMain) : label_(std::move(label)), isMain_(isMain) {}

DispatchQueue::~DispatchQueue() {
    if (isMain_) return;
    {
        std::lock_guard lock(registryMutex);
        registry().erase(serial_);
    }
    std::thread worker;
    {
        std::lock_guard lock(work_->mutex);
        work_->stopping = true;
        worker = std::move(worker_);
        if (worker.joinable() && worker.get_id() == std::this_thread::get_id()) {
            // Released by its own work: the thread ends after this block, the rest is dropped.
            work_->abandoned = true;
            worker.detach();
        }
        work_->wake.notify_all();
    }
    if (worker.joinable()) worker.join();
}

DispatchQueue* DispatchQueue::current() {
    if (currentQueue) return currentQueue;
    return onProcessMainThread() ? &main() : nullptr;
}

DispatchQueue::CurrentScope::CurrentScope(DispatchQueue* queue) : previous_(currentQueue) { currentQueue = queue; }
DispatchQueue::CurrentScope::~CurrentScope() { currentQueue = previous_; }

void DispatchQueue::async(std::function<void()> block) {
    if (isMain_) {
        RunLoop::main().post(std::move(block));
        return;
    }
    std::lock_guard lock(work_->mutex);
    workQueued();
    work_->blocks.push_back(std::move(block));
    if (!manual) {
        ensureWorker();
        work_->wake.notify_all();
    }
}

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item) {
    async([item] { item->perform(); });
}

void DispatchQueue::asyncAfter(double delaySeconds, std::function<void()> block) {
    if (!(delaySeconds > 0)) delaySeconds = 0;
    auto due = RunLoop::main().now() + secondsToNanoseconds(delaySeconds);
    if (isMain_) {
        RunLoop::main().schedule(due, std::move(block));
        return;
    }
    // The delay is kept by the main run loop; the block then runs on this queue if it still exists.
    std::weak_ptr<DispatchQueue> weak = weak_from_this();
    RunLoop::main().schedule(due, [weak, block = std::move(block)]() mutable {
        if (auto queue = weak.lock()) queue->async(std::move(block));
    });
}

void DispatchQueue::asyncAfter(double delaySeconds, const std::shared_ptr<DispatchWorkItem>& item) {
    if (!(delaySeconds > 0)) delaySeconds = 0;
    auto due = RunLoop::main().now() + secondsToNanoseconds(delaySeconds);
    std::weak_ptr<DispatchQueue> weak = weak_from_this();
    const bool onMain = isMain_;
    // Noted under the item's lock, so that a cancel from another thread finds the task. The
    // newest task only: an item scheduled again before its time leaves the older task to find it
    // cancelled.
    std::lock_guard lock(item->mutex_);
    if (item->cancelled_) return;
    item->delay_ = RunLoop::main().schedule(due, [item, weak, onMain] {
        if (onMain) {
            item->perform();
        } else if (auto queue = weak.lock()) {
            queue->async([item] { item->perform(); });
        }
    });
}

void DispatchQueue::ensureWorker() {
    if (!worker_.joinable()) worker_ = std::thread([work = work_, this] { workerLoop(work, this); });
}

void DispatchQueue::workerLoop(const std::shared_ptr<Work>& work, DispatchQueue* queue) {
    CurrentScope scope(queue);
    std::unique_lock lock(work->mutex);
    for (;;) {
        work->wake.wait(lock, [&] { return work->stopping || (!manual && !work->blocks.empty()); });
        if (work->abandoned || (work->stopping && work->blocks.empty())) return;
        if (work->blocks.empty()) continue;
        auto block = std::move(work->blocks.front());
        work->blocks.pop_front();
        lock.unlock();
        block();
        block = nullptr;  // what it holds may own the queue: let go of it before the next look
        workFinished();
        lock.lock();
    }
}

std::size_t DispatchQueue::drain() {
    if (isMain_) return RunLoop::main().runDueTasks();
    std::size_t count = 0;
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard lock(work_->mutex);
            if (work_->blocks.empty()) return count;
            block = std::move(work_->blocks.front());
            work_->blocks.pop_front();
        }
        {
            CurrentScope scope(this);
            block();
            block = nullptr;
        }
        workFinished();
        ++count;
    }
}

std::size_t DispatchQueue::pendingCount() const {
    if (isMain_) return RunLoop::main().pendingTaskCount();
    std::lock_guard lock(work_->mutex);
    return work_->blocks.size();
}

void DispatchQueue::setManualMode(bool on) { manual = on; }
bool DispatchQueue::manualMode() { return manual; }

std::size_t DispatchQueue::drainAll() {
    std::size_t count = 0;
    for (auto& queue : registeredQueues()) count += queue->drain();
    return count;
}

void DispatchQueue::discardAll() {
    for (auto& queue : registeredQueues()) {
        std::deque<std::function<void()>> dropped;  // destroyed outside the lock: it may own anything
        {
            std::lock_guard lock(queue->work_->mutex);
            dropped.swap(queue->work_->blocks);
        }
        const std::size_t count = dropped.size();
        dropped.clear();
        workFinished(count);
    }
}

bool DispatchQueue::waitUntilAllIdle(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double>(timeoutSeconds));
    auto& work = unfinishedWork();
    std::unique_lock lock(work.mutex);
    return work.none.wait_until(lock, deadline, [&] { return work.count == 0; });
}

void assertMainQueue(const char* what) {
#ifdef VANTELO_DEVELOPMENT_BUILD
    auto* queue = DispatchQueue::current();
    if (queue && queue->isMain()) return;
    std::fprintf(stderr, "vantelo: %s must run on the main queue; it ran on %s\n", what,
                 queue ? ("queue \"" + queue->label() + "\"").c_str() : "a thread outside every queue");
    std::fflush(stderr);
    std::abort();
#else
    (void)what;
#endif
}

}  // namespace foundation
