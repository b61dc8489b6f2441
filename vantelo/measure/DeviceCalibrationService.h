#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantelo/measure/CoreAnalyticsService.h"
#include "vantelo/measure/DeviceCalibration.h"
#include "vantelo/measure/DeviceServiceI.h"

namespace vantelo {

// Holds the calibration the engine measures with. Start-up sets the two services, reads the
// calibration for the current model once and stores it in `deviceCalibration`.
class DeviceCalibrationService {
public:
    static DeviceCalibrationService& shared();

    DeviceCalibrationService() = default;
    DeviceCalibrationService(const DeviceCalibrationService&) = delete;
    DeviceCalibrationService& operator=(const DeviceCalibrationService&) = delete;

    std::shared_ptr<CoreAnalyticsService> analyticsService;
    std::shared_ptr<DeviceServiceI> deviceService;
    std::optional<DeviceCalibration> deviceCalibration;

    // The table of the current model (from `deviceService` when set, else the catalogue). A model
    // without a table measures with the newest model's table, and that is reported. Stores nothing.
    DeviceCalibration readDeviceCalibration() const;

    // Piecewise-linear lookup in points sorted by x, clamped to the end values: 1 for no points,
    // the first y below the first x, the last y at or beyond the last x (and for a NaN x).
    // Segments of zero width are never used.
    static double interpolate(const std::vector<std::pair<double, double>>& points, double x);

    // Calibration version → display names of the models whose calibration changed with it.
    static const std::map<int, std::vector<std::string>>& changedDevicesByVersion();
};

}  // namespace vantelo
