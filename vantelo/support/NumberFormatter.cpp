/*
 * Formats doubles as decimal text through ICU, with no grouping, for one locale, fraction-digit
 * range and rounding mode. Each setter changes its setting under `mutex_` and then rebuilds an
 * immutable compiled formatter held by a shared pointer. `string` copies that pointer under the
 * lock and formats outside it, so a rebuild on another thread swaps the pointer without disturbing
 * a formatting already under way. The static `decimalSeparator` is separate: it keeps a one-entry
 * cache of the last locale's separator behind its own mutex.
 */
#include "vantelo/support/NumberFormatter.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"
#include "vantelo/support/IcuSupport.h"

namespace vantelo {
namespace {

// Maps each rounding mode to ICU's constant; the return after the switch covers a value outside
// the enumeration.
UNumberFormatRoundingMode icuMode(NumberFormatter::RoundingMode mode) {
    using M = NumberFormatter::RoundingMode;
    switch (mode) {
        case M::halfEven: return UNUM_ROUND_HALFEVEN;
        case M::halfUp: return UNUM_ROUND_HALFUP;
        case M::halfDown: return UNUM_ROUND_HALFDOWN;
        case M::up: return UNUM_ROUND_UP;
        case M::down: return UNUM_ROUND_DOWN;
        case M::ceiling: return UNUM_ROUND_CEILING;
        case M::floor: return UNUM_ROUND_FLOOR;
    }
    return UNUM_ROUND_HALFEVEN;
}

}  // namespace

struct NumberFormatter::Compiled {
    icu::number::LocalizedNumberFormatter formatter;
};

NumberFormatter::NumberFormatter(std::string localeIdentifier) : locale_(std::move(localeIdentifier)) {
    std::lock_guard lock(mutex_);
    // Builds the formatter at once, so `string` never finds `compiled_` empty.
    rebuildLocked();
}

NumberFormatter::~NumberFormatter() = default;

std::string NumberFormatter::localeIdentifier() const {
    std::lock_guard lock(mutex_);
    return locale_;
}

void NumberFormatter::setLocaleIdentifier(std::string identifier) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(identifier);
    rebuildLocked();
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    std::lock_guard lock(mutex_);
    // Clamped to 0..20, and a minimum above the maximum raises the maximum: with 0..3, setting 5
    // gives 5..5, so `minMaxFraction` always gets min <= max.
    minimumFractionDigits_ = std::clamp(digits, 0, 20);
    maximumFractionDigits_ = std::max(maximumFractionDigits_, minimumFractionDigits_);
    rebuildLocked();
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    std::lock_guard lock(mutex_);
    maximumFractionDigits_ = std::clamp(digits, 0, 20);
    // Lowering the maximum pulls the minimum down with it: with 4..6, setting the maximum to 2
    // gives 2..2.
    minimumFractionDigits_ = std::min(maximumFractionDigits_, minimumFractionDigits_);
    rebuildLocked();
}

void NumberFormatter::setRoundingMode(RoundingMode mode) {
    std::lock_guard lock(mutex_);
    roundingMode_ = mode;
    rebuildLocked();
}

// Must run with `mutex_` held, since it reads all four settings.
void NumberFormatter::rebuildLocked() {
    auto formatter = NumberFormatter::Compiled{
        icu::number::NumberFormatter::withLocale(icusupport::locale(locale_))
            .grouping(UNUM_GROUPING_OFF)
            .precision(icu::number::Precision::minMaxFraction(minimumFractionDigits_, maximumFractionDigits_))
            .roundingMode(icuMode(roundingMode_))};
    // Publishes a new const object rather than changing the old one; a thread still holding the
    // old pointer keeps it alive until it is done.
    compiled_ = std::make_shared<const Compiled>(std::move(formatter));
}

std::string NumberFormatter::string(double value) const {
    std::shared_ptr<const Compiled> compiled;
    {
        std::lock_guard lock(mutex_);
        compiled = compiled_;
    }
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = compiled->formatter.formatDouble(value, status);
    std::string text;
    // `toString` runs only after a successful format and may set `status` itself, which the check
    // below also catches.
    if (U_SUCCESS(status)) text = icusupport::utf8(formatted.toString(status));
    if (U_FAILURE(status)) {
        foundation::log(std::string("❌ Number formatting failed: ") + u_errorName(status));
        // On any ICU failure the result is empty text, after the error name is logged.
        return {};
    }
    return text;
}

std::string NumberFormatter::decimalSeparator(const std::string& localeIdentifier) {
    // Readings are formatted at every engine tick, in one locale: loading its symbols each time
    // cost more than the rest of the formatting.
    static std::mutex mutex;
    static std::optional<std::pair<std::string, std::string>> last;  // identifier, separator
    std::lock_guard lock(mutex);
    // A request for the same identifier is served from the single cached entry; any other locale
    // replaces it.
    if (last && last->first == localeIdentifier) return last->second;
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icusupport::locale(localeIdentifier), status);
    // Falls back to "." when the locale's symbols cannot be loaded, and that fallback is cached
    // like a real separator.
    std::string separator = U_FAILURE(status)
                                ? "."
                                : icusupport::utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    last.emplace(localeIdentifier, separator);
    return separator;
}

}  // namespace vantelo
