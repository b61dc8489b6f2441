#pragma once
// The main run loop: timers and main-queue tasks run in order of (due time, posting order),
// on the thread that runs the loop. Other threads may post work; it runs on the loop's thread.
#include <condition_variable>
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
    // Forgets every pending task (the test environment starts each test on an empty loop).
    void reset();

private:
    RunLoop();
    bool runNext(Nanoseconds limit);

    struct Key {
        Nanoseconds due;
        std::uint64_t order;
        auto operator<=>(const Key&) const = default;
    };

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Clock> clock_;
    std::map<Key, std::pair<TaskId, Task>> tasks_;
    std::map<TaskId, Key> keys_;
    std::uint64_t nextOrder_ = 0;
    bool stopped_ = false;
};

}  // namespace foundation
