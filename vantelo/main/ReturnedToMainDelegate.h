#pragma once

namespace vantelo {

// The main screen as the screens it opens see it: when a screen that paused measuring goes, it
// lets the main screen show the hold state that is now in force. Held weakly by those screens.
class ReturnedToMainDelegate {
public:
    virtual ~ReturnedToMainDelegate() = default;
    virtual void updateHoldState() = 0;
};

}  // namespace vantelo
