#pragma once

namespace vantelo {

// Told by the instructions pager when a swipe has come to rest on another page.
class DiffuserInstructionsPageViewControllerDelegate {
public:
    virtual ~DiffuserInstructionsPageViewControllerDelegate() = default;
    virtual void pageDidChange() = 0;
};

}  // namespace vantelo
