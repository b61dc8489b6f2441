#pragma once
// The developer screen's texts, computed from values alone so that they can be checked without a
// screen: the statistics of the illuminance history and the block of raw values.
#include <optional>
#include <string>
#include <vector>

#include "vantelo/measure/Diffuser.h"

namespace vantelo {

// Standard deviation (n − 1), mean, maximum and minimum of the history, each in the three-digit
// form: an empty history gives "0.00", "NaN", "NaN", "NaN"; one value a deviation of "NaN".
struct AdvancedReadingTexts {
    std::string standardDeviation;
    std::string average;
    std::string maximum;
    std::string minimum;
};
AdvancedReadingTexts advancedReadingTexts(const std::vector<double>& history);

// What the block of raw values shows.
struct DeveloperDetails {
    std::optional<double> refLux;  // lux
    double I_raw = 0;
    double cct = 0;  // K
    std::optional<int> activeFps;
    int fps = 0;
    std::string exposureDebugText;
    double meanY = 0;
    double meanYCenter = 0;
    Diffuser diffuser = Diffuser::PAP_80;
    std::optional<bool> isDiffused;
    bool isUserCalibrationEnabled = false;
    double userCalibrationFactor = 1;
};

// The five lines of raw values, then "\n⚠️ not diffused!" when the image is known to be sharp,
// then the user calibration's text.
std::string developerDetailsText(const DeveloperDetails& details);
// "\nUCal: " + the calibration's change in percent with one decimal ("+25.0%", "-20.0%", "0.0%");
// empty while the user calibration is off.
std::string userCalibrationText(bool enabled, double factor);

}  // namespace vantelo
