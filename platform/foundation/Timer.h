#pragma once
// A timer on the main run loop. Repeating timers keep a fixed phase: each firing is scheduled at
// start + k × interval, never "now + interval", so a late firing does not shift the next one;
// firings missed while the loop was busy are skipped, as on the phone.
//
// Timers belong to the main queue: scheduling, firing and invalidating them elsewhere is a
// programming error (checked in development builds). Invalidation still stays safe against a
// firing under way: the block being run lives until it returns.
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/RunLoop.h"

namespace foundation {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // The run loop holds the timer (and so whatever its block holds) until it is invalidated
    // or, for a one-shot timer, has fired.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void invalidate();
    bool isValid() const;
    double timeInterval() const { return interval_; }
    // Runs the block now, outside the schedule (a repeating timer keeps its schedule).
    void fire();

    // Number of valid timers; the test environment checks that none leaks out of a test.
    static std::size_t liveCount();

private:
    Timer(double interval, bool repeats, Block block);
    void scheduleNextLocked();
    void onDue();
    // The block to run now, or null when the timer is no longer valid.
    std::shared_ptr<Block> blockToRun();

    double interval_;
    bool repeats_;
    mutable std::mutex mutex_;
    std::shared_ptr<Block> block_;
    bool valid_ = true;
    Nanoseconds start_{0};
    std::uint64_t firings_ = 0;
    RunLoop::TaskId pending_ = 0;
    std::shared_ptr<Timer> selfWhileScheduled_;
};

}  // namespace foundation
