#pragma once
// A date formatter backed by ICU, standing in for the platform's: a fixed pattern
// ("yyyy-MM-dd'T'HH:mm:ss"), a time zone by identifier and the Gregorian calendar. Its locale is
// "en_US_POSIX" unless set, so digits and the 24-hour clock never follow the user's settings.
//
// Formatting is safe from any thread; set it up before sharing it.
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Date.h"

namespace vantelo {

class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    void setDateFormat(std::string pattern);
    // An identifier ICU does not know gives UTC, and is reported.
    void setTimeZone(std::string identifier);
    void setLocaleIdentifier(std::string identifier);
    const std::string& dateFormat() const { return pattern_; }
    const std::string& timeZone() const { return timeZone_; }

    std::string string(foundation::Date date) const;

private:
    struct Compiled;
    void rebuild();

    std::string pattern_;
    std::string timeZone_ = "UTC";
    std::string locale_ = "en_US_POSIX";
    mutable std::mutex mutex_;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace vantelo
