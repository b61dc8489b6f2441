#pragma once
// Time as the run loop sees it. The program runs on the steady clock; tests install a manual
// clock and advance it, so no test ever waits on real time.
#include <chrono>
#include <cstdint>
#include <mutex>

namespace foundation {

// Monotonic time in whole nanoseconds: timers at 0.04 s land exactly on multiples of 40 ms,
// so 25 ticks fill one second without rounding drift.
using Nanoseconds = std::chrono::nanoseconds;

Nanoseconds secondsToNanoseconds(double seconds);
double nanosecondsToSeconds(Nanoseconds ns);

class Clock {
public:
    virtual ~Clock() = default;
    virtual Nanoseconds now() const = 0;
    // A manual clock never waits: the run loop advances it instead.
    virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
public:
    Nanoseconds now() const override;
};

class ManualClock final : public Clock {
public:
    Nanoseconds now() const override;
    bool isManual() const override { return true; }
    void set(Nanoseconds t);

private:
    mutable std::mutex mutex_;
    Nanoseconds now_{0};
};

}  // namespace foundation
