#pragma once
// A white point as a correlated colour temperature (kelvin) and a tint (see WhiteBalanceModel).
namespace av {

struct WhiteBalanceTemperatureAndTintValues {
    float temperature = 0.0f;  // K
    float tint = 0.0f;

    friend bool operator==(const WhiteBalanceTemperatureAndTintValues&,
                           const WhiteBalanceTemperatureAndTintValues&) = default;
};

}  // namespace av
