#include "platform/foundation/RunLoop.h"

#include <thread>

#include "platform/foundation/DispatchQueue.h"

namespace foundation {

RunLoop& RunLoop::main() {
    // Never destroyed: shared instances torn down at exit still cancel their timers on it.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop() : clock_(std::make_shared<SteadyClock>()) {}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

Nanoseconds RunLoop::now() const {
    std::lock_guard lock(mutex_);
    return clock_->now();
}

RunLoop::TaskId RunLoop::schedule(Nanoseconds due, Task task) {
    std::lock_guard lock(mutex_);
    Key key{due, nextOrder_++};
    TaskId id = key.order + 1;
    tasks_.emplace(key, std::make_pair(id, std::move(task)));
    keys_.emplace(id, key);
    wake_.notify_all();
    return id;
}

void RunLoop::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    auto it = keys_.find(id);
    if (it == keys_.end()) return;
    tasks_.erase(it->second);
    keys_.erase(it);
}

bool RunLoop::runNext(Nanoseconds limit) {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return false;
        auto first = tasks_.begin();
        if (first->first.due > limit) return false;
        if (clock_->isManual()) {
            auto* manual = static_cast<ManualClock*>(clock_.get());
            if (manual->now() < first->first.due) manual->set(first->first.due);
        }
        task = std::move(first->second.second);
        keys_.erase(first->second.first);
        tasks_.erase(first);
    }
    DispatchQueue::CurrentScope onMain(&DispatchQueue::main());
    task();
    return true;
}

std::size_t RunLoop::runDueTasks() {
    std::size_t count = 0;
    Nanoseconds limit = now();
    while (runNext(limit)) ++count;
    return count;
}

void RunLoop::runUntil(Nanoseconds deadline) {
    bool manual;
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
        manual = clock_->isManual();
    }
    for (;;) {
        // A manual clock jumps to each task's due time; a steady clock runs what is due by now.
        Nanoseconds limit = manual ? deadline : std::min(deadline, now());
        if (runNext(limit)) {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            continue;
        }
        std::unique_lock lock(mutex_);
        if (stopped_) return;
        if (manual) {
            auto* clock = static_cast<ManualClock*>(clock_.get());
            if (deadline != Nanoseconds::max() && clock->now() < deadline) clock->set(deadline);
            return;
        }
        Nanoseconds current = clock_->now();
        if (current >= deadline) return;
        Nanoseconds wakeAt = deadline;
        if (!tasks_.empty()) wakeAt = std::min(wakeAt, tasks_.begin()->first.due);
        if (wakeAt > current) wake_.wait_for(lock, wakeAt - current);
    }
}

void RunLoop::run() { runUntil(Nanoseconds::max()); }

void RunLoop::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    wake_.notify_all();
}

std::size_t RunLoop::pendingTaskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void RunLoop::reset() {
    decltype(tasks_) dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
        keys_.clear();
        stopped_ = false;
    }
}

}  // namespace foundation
