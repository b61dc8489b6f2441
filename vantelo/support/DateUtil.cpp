/*
 * Makes a new formatter fixed to Zurich time on every call, so the calls share no formatter.
 */
#include "vantelo/support/DateUtil.h"

namespace vantelo {
namespace {
constexpr const char* zurich = "Europe/Zurich";
}

std::unique_ptr<DateFormatter> DateUtil::recordDateFormatter() {
    auto formatter = std::make_unique<DateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ss");
    formatter->setTimeZone(zurich);
    return formatter;
}

std::pair<std::string, std::string> DateUtil::datePart() {
    auto text = recordDateFormatter()->string(foundation::Date::now());
    // A failed format gives empty text with no "T". The whole text then becomes the date and the
    // time is left empty.
    auto split = text.find('T');
    if (split == std::string::npos) return {text, {}};
    return {text.substr(0, split), text.substr(split + 1)};
}

std::string DateUtil::currentDay() {
    // Uses its own date-only pattern instead of splitting the output of the record formatter.
    DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd");
    formatter.setTimeZone(zurich);
    return formatter.string(foundation::Date::now());
}

}  // namespace vantelo
