#pragma once
// Application-wide state that lives for one run and is never persisted.

namespace vantelo {

class AppState {
public:
    AppState() = delete;

    // True while the user has latched the hold on the main screen. False at start; the main
    // screen's latching hold sets it, restarting the onboarding and switching the touch lock
    // clear it, and the pausing screens look at it before they resume measuring.
    static bool isHoldLatched();
    static void setHoldLatched(bool latched);
};

}  // namespace vantelo
