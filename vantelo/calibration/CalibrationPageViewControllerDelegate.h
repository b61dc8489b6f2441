#pragma once

namespace vantelo {

// Told when the user has swiped the calibration pages to another page.
class CalibrationPageViewControllerDelegate {
public:
    virtual ~CalibrationPageViewControllerDelegate() = default;
    virtual void pageDidChange() = 0;
};

}  // namespace vantelo
