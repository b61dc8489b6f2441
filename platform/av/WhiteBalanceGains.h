#pragma once
// Gains applied to the camera's red, green and blue channels, single precision as the device
// reports them. The device keeps every gain within [1, maxWhiteBalanceGain].
namespace av {

struct WhiteBalanceGains {
    float redGain = 1.0f;
    float greenGain = 1.0f;
    float blueGain = 1.0f;

    friend bool operator==(const WhiteBalanceGains&, const WhiteBalanceGains&) = default;
};

}  // namespace av
