#include "platform/foundation/RunLoop.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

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

void RunLoop::setLeeway(Nanoseconds leeway) {
    std::lock_guard lock(mutex_);
    leeway_ = std::max(leeway, Nanoseconds(0));
}

Nanoseconds RunLoop::nextWakeTime() const {
    std::lock_guard lock(mutex_);
    return wakeTimeLocked();
}

Nanoseconds RunLoop::wakeTimeLocked() const {
    if (tasks_.empty()) return Nanoseconds::max();
    const Nanoseconds first = tasks_.begin()->first.due;
    if (leeway_ <= Nanoseconds(0) || first >= Nanoseconds::max() - leeway_) return first;
    // The map is ordered by due time: walk the few tasks inside the window.
    const Nanoseconds last = first + leeway_;
    Nanoseconds wakeAt = first;
    for (auto it = tasks_.begin(); it != tasks_.end() && it->first.due <= last; ++it) wakeAt = it->first.due;
    return wakeAt;
}

Nanoseconds RunLoop::now() const {
    std::lock_guard lock(mutex_);
    return clock_->now();
}

RunLoop::TaskId RunLoop::schedule(Nanoseconds due, Task task) {
    std::unique_lock lock(mutex_);
    Key key{due, nextOrder_++};
    TaskId id = key.order + 1;
    tasks_.emplace(key, std::make_pair(id, std::move(task)));
    auto inserted = keys_.emplace(id, key).first;
    // A task behind the first one runs when the loop wakes for that one anyway.
    const bool wake = inserted->second == tasks_.begin()->first && needsWakeLocked();
    lock.unlock();
    if (wake) wakeUp();
    return id;
}

bool RunLoop::needsWakeLocked() {
    // The loop's own thread never finds it waiting, so the program's frames, ticks and posts
    // from tasks cost no system call here.
    if (!waiting_.load()) return false;
    wakeWord_.fetch_add(1);
    return true;
}

void RunLoop::wakeUp() {
    ::syscall(SYS_futex, &wakeWord_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void RunLoop::sleepFor(std::uint32_t seen, Nanoseconds timeout) {
    // A loop with nothing due sleeps "forever": a day keeps the time within what every kernel
    // takes, and one needless look a day costs nothing.
    timeout = std::min<Nanoseconds>(timeout, std::chrono::hours(24));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timespec relative{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
    // Returns at the timeout, at a wake-up, at once when the word moved since `seen` (a wake-up
    // came before the sleep), or early for a signal: the loop looks at its tasks again in each case.
    ::syscall(SYS_futex, &wakeWord_, FUTEX_WAIT_PRIVATE, seen, &relative, nullptr, 0);
}

void RunLoop::cancel(TaskId id) {
    Task dropped;
    {
        std::lock_guard lock(mutex_);
        auto it = keys_.find(id);
        if (it == keys_.end()) return;
        auto task = tasks_.find(it->second);
        dropped = std::move(task->second.second);
        tasks_.erase(task);
        keys_.erase(it);
    }
    // Destroyed outside the lock: what the task held may cancel other tasks as it goes.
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
        // A task that fell due since runNext looked runs now, not after the others in its window.
        if (!tasks_.empty() && tasks_.begin()->first.due <= current) continue;
        const Nanoseconds wakeAt = std::min(deadline, wakeTimeLocked());
        waiting_.store(true);
        const std::uint32_t seen = wakeWord_.load();
        lock.unlock();
        sleepFor(seen, wakeAt - current);
        waiting_.store(false);
    }
}

void RunLoop::run() { runUntil(Nanoseconds::max()); }

void RunLoop::stop() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    const bool wake = needsWakeLocked();
    lock.unlock();
    if (wake) wakeUp();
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
