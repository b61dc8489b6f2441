/*
 * Implements the parts of Time that are not constexpr: conversion from and to doubles, the total
 * ordering and the text form.
 */
#include "platform/av/Time.h"

#include <cmath>
#include <limits>

namespace av {
namespace {

// GCC's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef __int128 Wide;

// Ranks the kinds for comparison; a time that matches none of the three flags is invalid and ranks
// last.
int rank(bool negativeInfinity, bool finite, bool positiveInfinity) {
    if (negativeInfinity) return 0;
    if (finite) return 1;
    if (positiveInfinity) return 2;
    return 3;
}

}  // namespace

Time Time::fromSeconds(double seconds, std::int32_t timescale) {
    if (std::isnan(seconds) || timescale <= 0) return invalid();
    // Example: 1/30 s on timescale 600 scales to 20.0, giving Time(20, 600).
    const double scaled = std::round(seconds * static_cast<double>(timescale));
    // 2^63 is exactly representable; anything at or beyond it does not fit a value.
    constexpr double limit = 9223372036854775808.0;
    // +∞ seconds also lands here, since infinity ≥ limit, and −∞ falls below −limit. −2^63 itself
    // passes and converts exactly.
    if (scaled >= limit) return positiveInfinity();
    if (scaled < -limit) return negativeInfinity();
    return Time(static_cast<std::int64_t>(scaled), timescale);
}

double Time::seconds() const {
    switch (kind_) {
        case Kind::finite: return static_cast<double>(value_) / static_cast<double>(timescale_);
        case Kind::positiveInfinity: return std::numeric_limits<double>::infinity();
        case Kind::negativeInfinity: return -std::numeric_limits<double>::infinity();
        case Kind::invalid: break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::strong_ordering operator<=>(const Time& a, const Time& b) {
    const int ra = rank(a.isNegativeInfinity(), a.isNumeric(), a.isPositiveInfinity());
    const int rb = rank(b.isNegativeInfinity(), b.isNumeric(), b.isPositiveInfinity());
    // Different kinds order by rank alone. Two infinities of the same sign, or two invalid times,
    // compare equal here without looking at their values.
    if (ra != rb || ra != 1) return ra <=> rb;
    // Both timescales are positive, so cross-multiplying keeps the order; 63 + 31 bits fit.
    const Wide left = static_cast<Wide>(a.value_) * b.timescale_;
    const Wide right = static_cast<Wide>(b.value_) * a.timescale_;
    if (left < right) return std::strong_ordering::less;
    if (left > right) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

std::string Time::description() const {
    switch (kind_) {
        case Kind::finite: return std::to_string(value_) + "/" + std::to_string(timescale_);
        case Kind::positiveInfinity: return "+inf";
        case Kind::negativeInfinity: return "-inf";
        case Kind::invalid: break;
    }
    return "invalid";
}

}  // namespace av
