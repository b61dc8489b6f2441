/*
 * Converts between seconds and whole nanoseconds and reads the steady or the manual clock; the
 * manual clock guards its time with a mutex so that one thread can set it while another reads it.
 */
#include "platform/foundation/Clock.h"

#include <cmath>

namespace foundation {

Nanoseconds secondsToNanoseconds(double seconds) {
    // Rounds to the nearest nanosecond: 0.04 s gives 40,000,000 ns.
    return Nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
}

double nanosecondsToSeconds(Nanoseconds ns) { return static_cast<double>(ns.count()) / 1e9; }

Nanoseconds SteadyClock::now() const {
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

Nanoseconds ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::set(Nanoseconds t) {
    std::lock_guard lock(mutex_);
    now_ = t;
}

}  // namespace foundation
