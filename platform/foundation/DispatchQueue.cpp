#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <set>

#include "platform/foundation/RunLoop.h"

namespace foundation {
namespace {
std::atomic<bool> manual{false};

std::mutex registryMutex;
std::set<DispatchQueue*>& registry() {
    static auto* queues = new std::set<DispatchQueue*>;
    return *queues;
}
}  // namespace

void DispatchWorkItem::perform() {
    if (!cancelled_ && block_) block_();
}

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue* queue = new DispatchQueue("main", MainTag{});
    return *queue;
}

DispatchQueue& DispatchQueue::global(QualityOfService qos) {
    // Never destroyed, like the main queue: work may still be queued while the program exits.
    static DispatchQueue* background = new DispatchQueue("global.background");
    static DispatchQueue* utility = new DispatchQueue("global.utility");
    static DispatchQueue* standard = new DispatchQueue("global.default");
    static DispatchQueue* initiated = new DispatchQueue("global.userInitiated");
    static DispatchQueue* interactive = new DispatchQueue("global.userInteractive");
    switch (qos) {
        case QualityOfService::background: return *background;
        case QualityOfService::utility: return *utility;
        case QualityOfService::userInitiated: return *initiated;
        case QualityOfService::userInteractive: return *interactive;
        default: return *standard;
    }
}

DispatchQueue::DispatchQueue(std::string label, MainTag) : label_(std::move(label)), isMain_(true) {}

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {
    std::lock_guard lock(registryMutex);
    registry().insert(this);
}

DispatchQueue::~DispatchQueue() {
    if (isMain_) return;
    {
        std::lock_guard lock(registryMutex);
        registry().erase(this);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
}

void DispatchQueue::async(std::function<void()> block) {
    if (isMain_) {
        RunLoop::main().post(std::move(block));
        return;
    }
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(block));
    if (!manual) {
        ensureWorker();
        wake_.notify_all();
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
    // The delay is kept by the main run loop; the block then runs on this queue.
    RunLoop::main().schedule(due, [this, block = std::move(block)]() mutable { async(std::move(block)); });
}

void DispatchQueue::asyncAfter(double delaySeconds, const std::shared_ptr<DispatchWorkItem>& item) {
    asyncAfter(delaySeconds, [item] { item->perform(); });
}

void DispatchQueue::ensureWorker() {
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
}

void DispatchQueue::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!manual && !work_.empty()); });
        if (stopping_ && work_.empty()) return;
        if (work_.empty()) continue;
        auto block = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        block();
        lock.lock();
    }
}

std::size_t DispatchQueue::drain() {
    if (isMain_) return RunLoop::main().runDueTasks();
    std::size_t count = 0;
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty()) return count;
            block = std::move(work_.front());
            work_.pop_front();
        }
        block();
        ++count;
    }
}

std::size_t DispatchQueue::pendingCount() const {
    if (isMain_) return RunLoop::main().pendingTaskCount();
    std::lock_guard lock(mutex_);
    return work_.size();
}

void DispatchQueue::setManualMode(bool on) { manual = on; }
bool DispatchQueue::manualMode() { return manual; }

std::size_t DispatchQueue::drainAll() {
    std::vector<DispatchQueue*> queues;
    {
        std::lock_guard lock(registryMutex);
        queues.assign(registry().begin(), registry().end());
    }
    std::size_t count = 0;
    for (auto* q : queues) count += q->drain();
    return count;
}

void DispatchQueue::discardAll() {
    std::lock_guard lock(registryMutex);
    for (auto* q : registry()) {
        std::lock_guard queueLock(q->mutex_);
        q->work_.clear();
    }
}

}  // namespace foundation
