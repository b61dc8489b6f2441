#pragma once

namespace vantelo {

// Lets the calibration screen darken and lighten the screen that presented it while it counts
// down; the caller animates the change.
class BlackoutViewDelegate {
public:
    virtual ~BlackoutViewDelegate() = default;
    virtual void showBlackout() = 0;
    virtual void hideBlackout() = 0;
};

}  // namespace vantelo
