/*
 * Builds the developer screen's strings from plain values. It computes a history's statistics in
 * one pass around Core::mean, the user calibration's change in percent, and the multi-line details
 * block, which ends with that calibration text.
 */
#include "vantelo/devmode/DeveloperModeTexts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/NumberText.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/FormatSignificantDigits.h"

namespace vantelo {

AdvancedReadingTexts advancedReadingTexts(const std::vector<double>& history) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const double mean = Core::mean(history);
    double squares = 0;
    // Seeding with the first value leaves minimum and maximum at NaN only when the history is
    // empty.
    double maximum = history.empty() ? NaN : history.front();
    double minimum = maximum;
    for (double x : history) {
        squares += (x - mean) * (x - mean);
        if (x > maximum) maximum = x;
        if (x < minimum) minimum = x;
    }
    // An empty history has no spread (0 / −1 taken as 0); a single value has an undefined one.
    const double deviation = history.empty() ? 0 : std::sqrt(squares / static_cast<double>(history.size() - 1));
    return {formatThreeSignificantDigits(deviation), formatThreeSignificantDigits(mean),
            formatThreeSignificantDigits(maximum), formatThreeSignificantDigits(minimum)};
}

std::string userCalibrationText(bool enabled, double factor) {
    if (!enabled) return {};
    // One decimal with a point, whatever the locale.
    char digits[64];
    // Example: factor 1.25 gives "25.0" and factor 0.8 gives "-20.0"; a negative value carries its
    // own sign, so only values above 1 get a "+".
    const auto result = std::to_chars(digits, digits + sizeof digits, (factor - 1) * 100, std::chars_format::fixed, 1);
    // If the conversion fails, the end falls back to the buffer's start and the number is empty.
    const std::string percent(digits, result.ec == std::errc() ? result.ptr : digits);
    return "\nUCal: " + std::string(factor > 1 ? "+" : "") + percent + "%";
}

std::string developerDetailsText(const DeveloperDetails& details) {
    const std::string reference = details.refLux ? foundation::describe(*details.refLux) : "---";
    std::string text = "RefLux: " + reference + " I_raw: " + formatThreeSignificantDigits(details.I_raw);
    // An unknown camera frame rate shows as -1.
    text += "\n" + formatThreeSignificantDigits(details.cct) + " K FPS: Cam " + std::to_string(details.activeFps.value_or(-1)) +
            " Core " + std::to_string(details.fps);
    text += "\n" + details.exposureDebugText;
    text += "\nY: " + formatThreeSignificantDigits(details.meanY) + " YC: " + formatThreeSignificantDigits(details.meanYCenter);
    text += "\nD: " + std::string(caseName(details.diffuser));
    // Only a known false adds the warning; an unknown diffusion state adds nothing.
    if (details.isDiffused == false) text += "\n⚠️ not diffused!";
    return text + userCalibrationText(details.isUserCalibrationEnabled, details.userCalibrationFactor);
}

}  // namespace vantelo
