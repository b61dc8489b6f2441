/*
 * Returns the wall-clock date from an installed replacement if there is one, and otherwise from
 * the system clock, as seconds since 1970 with a fractional part.
 */
#include "platform/foundation/Date.h"

#include <chrono>
#include <mutex>

namespace foundation {
namespace {
std::mutex clockMutex;
std::function<Date()>& wallClock() {
    static std::function<Date()> clock;
    return clock;
}
}  // namespace

Date Date::now() {
    {
        std::lock_guard lock(clockMutex);
        // The replacement runs with clockMutex held, so setWallClock waits until that call
        // returns.
        if (wallClock()) return wallClock()();
    }
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(since).count()};
}

void setWallClock(std::function<Date()> clock) {
    std::lock_guard lock(clockMutex);
    wallClock() = std::move(clock);
}

}  // namespace foundation
