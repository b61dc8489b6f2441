#pragma once

namespace vantelo {

// Lets a screen shown inside another flow ask its owner to close it.
class DismissViewControllerDelegate {
public:
    virtual ~DismissViewControllerDelegate() = default;
    virtual void dismissViewController() = 0;
};

}  // namespace vantelo
