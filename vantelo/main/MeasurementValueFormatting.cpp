#include "vantelo/main/MeasurementValueFormatting.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/foundation/NumberText.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/Double.h"
#include "vantelo/support/Formatters.h"

namespace vantelo {
namespace {

void reportDliHoursError(const std::string& detail) {
    AnalyticsService::shared().logError(ErrorCode::dliHoursFractionNotQuarter, detail);
}

// "%.0f" without any locale: bounds and colour temperatures never carry a separator.
std::string wholeNumberText(double value) {
    char buffer[400];  // the widest double printed whole has 309 digits
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

std::string capped(std::string_view sign, double bound) { return std::string(sign) + wholeNumberText(bound); }

// The usual steps of decimals for a reading: fewer decimals the larger the value.
int decimalsForReading(double value) {
    if (value > 10) return 0;
    if (value > 1) return 1;
    if (value > 0.1) return 2;
    return 3;
}

}  // namespace

std::string formatPpfdValue(double ppfd) {
    if (std::isnan(ppfd)) return {};
    if (ppfd >= Core::MAX_PPFD_RANGE) return capped(">", Core::MAX_PPFD_RANGE);
    return formatted(ppfd, decimalsForReading(ppfd));
}

std::string formatDliValue(double dli) {
    if (std::isnan(dli)) return {};
    // DLI shares the PPFD cap; a day at the PPFD cap stays far below it.
    if (dli >= Core::MAX_PPFD_RANGE) return capped(">", Core::MAX_PPFD_RANGE);
    int decimals = dli > 100 ? 0 : dli > 10 ? 1 : 2;
    return formatted(dli, decimals);
}

std::string formatCctValue(double cct) {
    if (std::isnan(cct)) return {};
    if (cct >= Core::MAX_CCT_RANGE) return capped(">", Core::MAX_CCT_RANGE);
    if (cct <= Core::MIN_CCT_RANGE) return capped("<", Core::MIN_CCT_RANGE);
    // Steps of 50 K; std::round takes halves away from zero (1725 K shows 1750).
    return wholeNumberText(std::round(cct / 50) * 50);
}

std::string formatIlluminanceValue(IlluminanceUnit unit, double illuminance, bool roundingDisabled) {
    if (std::isnan(illuminance)) return {};
    double cap = unit == IlluminanceUnit::LUX ? Core::MAX_LUX_RANGE : Core::MAX_FC_RANGE;
    if (illuminance >= cap) return capped(">", cap);
    if (!roundingDisabled) {
        // The division leaves a tiny error (30000 can come back as 29999.999999999996); the
        // number formatter's four fraction digits never show it.
        if (illuminance > 30000) return Formatters::number().string(std::round(illuminance * 0.001) / 0.001);
        if (illuminance > 1000) return Formatters::number().string(std::round(illuminance * 0.01) / 0.01);
        if (illuminance > 100) return Formatters::number().string(std::round(illuminance * 0.1) / 0.1);
    }
    return formatted(illuminance, decimalsForReading(illuminance));
}

std::string formatDliHours(double hours) {
    // 2^63 is exact as a double; everything in [-2^63, 2^63) truncates to a valid 64-bit integer.
    constexpr double int64Limit = 9223372036854775808.0;
    if (!std::isfinite(hours) || hours >= int64Limit || hours < -int64Limit) {
        reportDliHoursError("invalid hours '" + foundation::describe(hours) + "'");
        return {};
    }
    double whole = std::trunc(hours);
    double fraction = hours - whole;
    std::string text = std::to_string(static_cast<std::int64_t>(whole));
    if (fraction == 0) return text;
    if (fraction == 0.25) return text + "¼";
    if (fraction == 0.5) return text + "½";
    if (fraction == 0.75) return text + "¾";
    reportDliHoursError("invalid fraction '" + foundation::describe(fraction) + "'");
    return {};
}

}  // namespace vantelo
