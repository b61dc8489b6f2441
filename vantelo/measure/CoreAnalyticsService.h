#pragma once
#include "vantelo/support/CoreErrorCode.h"

namespace vantelo {

// The narrow door through which the engine's camera and calibration code report problems.
class CoreAnalyticsService {
public:
    virtual ~CoreAnalyticsService() = default;
    virtual void logCoreInfo(CoreErrorCode code) = 0;
    virtual void logCoreError(CoreErrorCode code) = 0;
};

}  // namespace vantelo
