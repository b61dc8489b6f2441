#pragma once
// A timer on the main run loop. Repeating timers keep a fixed phase: each firing is scheduled at
// start + k × interval, never "now + interval", so a late firing does not shift the next one;
// firings missed while the loop was busy are skipped, as on the phone.
#include <functional>
#include <memory>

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
    bool isValid() const { return valid_; }
    double timeInterval() const { return interval_; }
    // Runs the block now, outside the schedule (a repeating timer keeps its schedule).
    void fire();

    // Number of valid timers; the test environment checks that none leaks out of a test.
    static std::size_t liveCount();

private:
    Timer(double interval, bool repeats, Block block);
    void scheduleNext();
    void onDue();

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    Nanoseconds start_{0};
    std::uint64_t firings_ = 0;
    RunLoop::TaskId pending_ = 0;
    std::shared_ptr<Timer> selfWhileScheduled_;
};

}  // namespace foundation
