#pragma once
#include "vantelo/measure/MeasurementType.h"

namespace vantelo {

// What the measurement pager needs of the controller that embeds it: to hear of every page that
// came to rest on screen.
class MainViewControllerPaginationDelegate {
public:
    virtual ~MainViewControllerPaginationDelegate() = default;
    virtual void measurementPageChanged(MeasurementType type) = 0;
};

}  // namespace vantelo
