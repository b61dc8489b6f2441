#pragma once
// The main run loop: timers and main-queue tasks run in order of (due time, posting order),
// on the thread that runs the loop. Other threads may post work; it runs on the loop's thread.
//
// On the steady clock the loop sleeps until its next due time in one system call, a futex wait
// on a word of its own: a condition variable would also have to take its mutex back after every
// timed wait, and on a contended mutex the unlock costs a second call, at each of the program's
// 40 or so wake-ups a second. Only work that must run before the loop's planned wake-up wakes it
// early (a post or stop() from another thread); the loop's own posts never need to.
//
// A leeway (setLeeway) lets tasks due close together share one wake-up, as a phone's system
// coalesces timers: the loop sleeps until the last task due within the leeway of the first and
// then runs them all, in order. No task runs early, none more than the leeway late. A manual
// clock ignores it: there each task runs at its own due time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Clock.h"

namespace foundation {

class RunLoop {
public:
    using TaskId = std::uint64_t;
    using Task = std::function<void()>;

    // There is one run loop, the main one; `current()` is it, as every caller here runs on it.
    static RunLoop& main();
    static RunLoop& current() { return main(); }

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void setClock(std::shared_ptr<Clock> clock);
    // How late a task may run on the steady clock so that it shares a wake-up; 0 (the default):
    // each at its own time. Negative counts as 0.
    void setLeeway(Nanoseconds leeway);
    Nanoseconds now() const;
    double nowSeconds() const { return nanosecondsToSeconds(now()); }

    // Safe from any thread. A task due now runs after the tasks already due.
    TaskId schedule(Nanoseconds due, Task task);
    TaskId post(Task task) { return schedule(now(), std::move(task)); }
    void cancel(TaskId id);

    // Runs every task that is due now; returns how many ran.
    std::size_t runDueTasks();
    // Manual clock: moves time forward to `deadline`, stopping at each task's due time to run it.
    // Steady clock: runs tasks as they fall due, sleeping in between, until `deadline` or stop().
    void runUntil(Nanoseconds deadline);
    void advanceBy(double seconds) { runUntil(now() + secondsToNanoseconds(seconds)); }
    // Runs until stop() is called (from a task or another thread).
    void run();
    void stop();

    std::size_t pendingTaskCount() const;
    // When a loop on the steady clock would wake for its tasks: the first due time or, with a
    // leeway, the due time of the last task within the leeway of it; Nanoseconds::max() with
    // no task.
    Nanoseconds nextWakeTime() const;
    // Whether the loop is asleep waiting for its next due time or for work from another thread
    // (or about to be). Lets a test hand work to a loop that really sleeps.
    bool isWaiting() const { return waiting_.load(); }
    // Forgets every pending task (the test environment starts each test on an empty loop).
    void reset();

private:
    RunLoop();
    bool runNext(Nanoseconds limit);
    // Called with mutex_ held: whether a sleeping loop must wake now for work that changed
    // (a new first task, a stop); if so, marks the wake-up in the futex word.
    bool needsWakeLocked();
    void wakeUp();
    void sleepFor(std::uint32_t seen, Nanoseconds timeout);
    Nanoseconds wakeTimeLocked() const;

    struct Key {
        Nanoseconds due;
        std::uint64_t order;
        auto operator<=>(const Key&) const = default;
    };

    mutable std::mutex mutex_;
    // The futex word the sleeping loop waits on: bumped by each wake-up, so one that comes
    // between the loop's last look at its tasks and its sleep is never lost.
    std::atomic<std::uint32_t> wakeWord_{0};
    std::atomic<bool> waiting_{false};
    std::shared_ptr<Clock> clock_;
    Nanoseconds leeway_{0};
    std::map<Key, std::pair<TaskId, Task>> tasks_;
    std::map<TaskId, Key> keys_;
    std::uint64_t nextOrder_ = 0;
    bool stopped_ = false;
};

}  // namespace foundation
