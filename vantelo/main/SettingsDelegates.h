#pragma once
#include <memory>

#include "vantelo/main/ReturnedToMainDelegate.h"
#include "vantelo/main/ShowOnboardingDelegate.h"

namespace vantelo {

// What the main screen hands the settings screen when it opens it: itself, weakly, as the one to
// restart the walkthrough and as the one to resume when the settings close. The settings screen
// lives in a library above this one, so the main screen reaches these fields through this base.
class SettingsDelegates {
public:
    virtual ~SettingsDelegates() = default;

    std::weak_ptr<ShowOnboardingDelegate> onboardingDelegate;
    std::weak_ptr<ReturnedToMainDelegate> mainViewDelegate;
};

}  // namespace vantelo
