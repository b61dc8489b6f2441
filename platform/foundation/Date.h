#pragma once
// Wall-clock dates, kept apart from the run loop's monotonic time. The wall clock is settable so
// that tests and screenshot runs see fixed dates.
#include <compare>
#include <functional>

namespace foundation {

struct Date {
    double timeIntervalSince1970 = 0;  // s

    static Date now();
    static Date distantPast() { return Date{-62135769600.0}; }
    double timeIntervalSince(const Date& other) const {
        return timeIntervalSince1970 - other.timeIntervalSince1970;
    }
    auto operator<=>(const Date&) const = default;
};

// Replaces the wall clock (nullptr restores the system clock).
void setWallClock(std::function<Date()> clock);

}  // namespace foundation
