#pragma once
// Date texts of uploaded records: Gregorian calendar, Swiss time (the maker's), whatever the
// device's own time zone.
#include <memory>
#include <string>
#include <utility>

#include "vantelo/support/DateFormatter.h"

namespace vantelo {

class DateUtil {
public:
    DateUtil() = delete;

    // A new formatter "yyyy-MM-dd'T'HH:mm:ss" in "Europe/Zurich": the last path segment of
    // uploaded records.
    static std::unique_ptr<DateFormatter> recordDateFormatter();
    // Now, written by the record formatter and split at "T": ("yyyy-MM-dd", "HH:mm:ss").
    static std::pair<std::string, std::string> datePart();
    // Today as "yyyy-MM-dd" in "Europe/Zurich".
    static std::string currentDay();
};

}  // namespace vantelo
