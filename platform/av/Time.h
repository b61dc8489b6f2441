#pragma once
// A media time: a rational number of seconds, value / timescale, as the capture stack keeps
// exposure and frame durations. Times are compared exactly (cross-multiplied in 128 bits), never
// through rounded doubles, so 1/30 s equals 2/60 s and 1/30 s lies strictly between 333/10000 s
// and 334/10000 s. Besides finite times there are +∞, −∞ and an invalid time (no value); the
// seconds of an invalid time are NaN.
#include <compare>
#include <cstdint>
#include <string>

namespace av {

class Time {
public:
    // The invalid time.
    constexpr Time() = default;
    // value / timescale seconds; a timescale of 0 or less gives the invalid time.
    constexpr Time(std::int64_t value, std::int32_t timescale)
        : value_(value), timescale_(timescale), kind_(timescale > 0 ? Kind::finite : Kind::invalid) {}

    static constexpr Time invalid() { return Time(); }
    static constexpr Time zero() { return Time(0, 1); }
    static constexpr Time positiveInfinity() { return Time(Kind::positiveInfinity); }
    static constexpr Time negativeInfinity() { return Time(Kind::negativeInfinity); }

    // The time nearest to `seconds` on the given timescale (halves away from zero). NaN gives the
    // invalid time, ±∞ and values beyond the 64-bit range give ±∞.
    static Time fromSeconds(double seconds, std::int32_t timescale);

    constexpr bool isValid() const { return kind_ != Kind::invalid; }
    constexpr bool isNumeric() const { return kind_ == Kind::finite; }
    constexpr bool isPositiveInfinity() const { return kind_ == Kind::positiveInfinity; }
    constexpr bool isNegativeInfinity() const { return kind_ == Kind::negativeInfinity; }
    // Meaningful for finite times only (0 otherwise).
    constexpr std::int64_t value() const { return value_; }
    constexpr std::int32_t timescale() const { return timescale_; }

    // value / timescale as the nearest double; ±∞ for the infinities, NaN when invalid.
    double seconds() const;

    // Numeric order: −∞ < every finite time < +∞ < invalid (invalid times equal each other), so
    // that std::min and std::max are total and an invalid time never wins a min.
    friend std::strong_ordering operator<=>(const Time& a, const Time& b);
    friend bool operator==(const Time& a, const Time& b) { return (a <=> b) == 0; }

    // "1/30" for finite times, "+inf", "-inf", "invalid" (test messages and the log).
    std::string description() const;

private:
    enum class Kind : std::uint8_t { invalid, finite, positiveInfinity, negativeInfinity };
    explicit constexpr Time(Kind kind) : kind_(kind) {}

    std::int64_t value_ = 0;
    std::int32_t timescale_ = 0;
    Kind kind_ = Kind::invalid;
};

}  // namespace av
