#pragma once
// A CoreAnalyticsService that keeps what it is told, for tests of the services that report
// camera and calibration problems.
#include <vector>

#include "vantelo/measure/CoreAnalyticsService.h"

namespace vantelo::test {

class RecordingAnalytics : public CoreAnalyticsService {
public:
    void logCoreInfo(CoreErrorCode code) override { infos.push_back(code); }
    void logCoreError(CoreErrorCode code) override { errors.push_back(code); }
    std::vector<CoreErrorCode> infos;
    std::vector<CoreErrorCode> errors;
};

}  // namespace vantelo::test
