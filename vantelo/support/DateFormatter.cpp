/*
 * Recompiles an ICU `SimpleDateFormat` with a Gregorian calendar whenever the pattern, time zone
 * or locale is set. `string()` formats under the mutex with whatever was compiled last. If a
 * compile fails, no format is kept, so `string()` returns empty text until a later setter
 * compiles.
 */
#include "vantelo/support/DateFormatter.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/foundation/Log.h"
#include "vantelo/support/IcuSupport.h"

namespace vantelo {

struct DateFormatter::Compiled {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

// Compiles straight away with an empty pattern, UTC and "en_US_POSIX", so a formatter is usable
// before any setter runs.
DateFormatter::DateFormatter() { rebuild(); }

DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string pattern) {
    pattern_ = std::move(pattern);
    rebuild();
}

void DateFormatter::setTimeZone(std::string identifier) {
    timeZone_ = std::move(identifier);
    rebuild();
}

void DateFormatter::setLocaleIdentifier(std::string identifier) {
    locale_ = std::move(identifier);
    rebuild();
}

void DateFormatter::rebuild() {
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icusupport::locale(locale_);
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_)));
    // ICU returns its unknown zone, never null, for an identifier it does not recognise, so
    // comparing against that zone detects the case.
    if (*zone == icu::TimeZone::getUnknown()) {
        foundation::log("❌ Unknown time zone \"" + timeZone_ + "\"; dates are written in UTC");
        zone.reset(icu::TimeZone::createTimeZone("UTC"));
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_), locale, status);
    // Both constructors share `status`, so one check catches a failure in either.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*zone, locale, status);
    if (U_FAILURE(status)) {
        foundation::log(std::string("❌ Date format \"") + pattern_ + "\" cannot be used: " + u_errorName(status));
        // The lock guards only the swap of `compiled_`; the formatter is built outside it.
        std::lock_guard lock(mutex_);
        compiled_.reset();
        return;
    }
    // `adoptCalendar` takes ownership, hence the release.
    format->adoptCalendar(calendar.release());
    std::lock_guard lock(mutex_);
    compiled_ = std::make_unique<Compiled>(Compiled{std::move(format)});
}

std::string DateFormatter::string(foundation::Date date) const {
    std::lock_guard lock(mutex_);
    if (!compiled_) return {};
    icu::UnicodeString text;
    // `Date` counts seconds and ICU counts milliseconds: 1.5 s becomes 1500.
    compiled_->format->format(static_cast<UDate>(date.timeIntervalSince1970 * 1000.0), text);
    return icusupport::utf8(text);
}

}  // namespace vantelo
