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

    // True once an alert screen has loaded in this run; the main screen then shows no further
    // app-open dialog until the application ends.
    static bool appOpenDialogShown();
    static void setAppOpenDialogShown(bool shown);
};

}  // namespace vantelo
