#pragma once

namespace vantelo {

// The main screen as the settings see it: the settings' "introduction" row asks it to run the
// walkthrough again once the settings have closed. Held weakly by the settings screen.
class ShowOnboardingDelegate {
public:
    virtual ~ShowOnboardingDelegate() = default;
    virtual void restartOnboarding() = 0;
};

}  // namespace vantelo
