#pragma once
// Our model of the front camera's colour response, used to turn white-balance gains into a
// colour temperature (CaptureDevice::temperatureAndTintValues) and, the other way round, to
// give a recorded or scripted scene the gains the camera would compute under its illuminant.
// README.md derives it; in short:
//
//   camera RGB of a light  = S · X · M⁻¹ · XYZ
//     M  linear sRGB (D65) → CIE XYZ, the standard matrix
//     X  sensor cross-talk: (1 − c)·I + c·(the mean of the three channels), c = 0.4
//     S  channel sensitivities diag(0.5, 1.0, 0.6): green is the most sensitive channel
//   gains                  = 1 / camera RGB of the illuminant, scaled so the smallest is 1
//
// Inverting it: gains → the illuminant's camera RGB (1 / gains, any scale) → XYZ → CIE 1931 xy
// → the correlated colour temperature: the temperature of the nearest point of the Planckian
// locus in the CIE 1960 uv diagram (which is the definition of CCT), with the locus given by
// Kim et al.'s cubic approximation, valid from 1667 K to 25000 K. Daylight D65 comes out at
// about 6500 K with gains (2.0, 1.0, 1.67), illuminant A at about 2850 K with (1.18, 1.0, 2.79).
// The tint is 1000 × Duv, the signed distance from the locus (positive above it, greener).
#include "platform/av/WhiteBalanceGains.h"
#include "platform/av/WhiteBalanceTemperatureAndTintValues.h"

namespace av {

class WhiteBalanceModel {
public:
    // CIE 1931 chromaticity.
    struct Chromaticity {
        double x = 0;
        double y = 0;
    };

    static constexpr double minimumTemperature = 1667.0;  // K, the ends of the locus model
    static constexpr double maximumTemperature = 25000.0;  // K

    // Temperature (clamped to the locus model's range) and tint of the illuminant whose
    // grey-world gains these are. Gains that are NaN, infinite, zero or negative give NaN for both.
    static WhiteBalanceTemperatureAndTintValues temperatureAndTint(const WhiteBalanceGains& gains);

    // The illuminant's chromaticity for these gains (NaN when they describe no light).
    static Chromaticity chromaticity(const WhiteBalanceGains& gains);

    // The gains the camera computes under an illuminant of this chromaticity, the smallest 1
    // (NaN gains for a chromaticity the camera cannot see as a light).
    static WhiteBalanceGains gains(Chromaticity illuminant);

    // A point of the Planckian locus (Kim et al.); the temperature is clamped to the model's range.
    static Chromaticity planckianLocus(double kelvin);
};

}  // namespace av
