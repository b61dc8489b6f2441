#pragma once

namespace vantelo {

// The developer screen as the remote control sees it: the black cover over everything, which the
// remote control shows when it turns the screen dark.
class DeveloperModeDelegate {
public:
    virtual ~DeveloperModeDelegate() = default;
    virtual void showBlackoutView() = 0;
    virtual void hideBlackoutView() = 0;
};

}  // namespace vantelo
