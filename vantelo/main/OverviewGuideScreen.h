#pragma once
#include <memory>

namespace vantelo {

class ReturnedToMainDelegate;

// The guide web view as the main screen opens it: the screen lives in a library above this one,
// so the main screen reaches it through this interface after taking it from the storyboard.
class OverviewGuideScreen {
public:
    virtual ~OverviewGuideScreen() = default;
    // Shows the guide overview; `mainScreen` resumes measuring when the guide is closed.
    virtual void openOverviewFromMainScreen(std::weak_ptr<ReturnedToMainDelegate> mainScreen) = 0;
};

}  // namespace vantelo
