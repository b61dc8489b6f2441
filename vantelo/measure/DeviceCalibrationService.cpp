/*
 * Chooses and supplies the calibration the engine measures with. readDeviceCalibration maps the
 * current model through DeviceCalibrationMapping to a table from DeviceCalibrations; when no table
 * matches, it uses the last reference id's table and reports the miss. interpolate evaluates an
 * L_array-style list of points at a raw intensity, and changedDevicesByVersion lists the display
 * names whose calibration changed in each version.
 */
#include "vantelo/measure/DeviceCalibrationService.h"

#include "platform/analytics/CrashReporter.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "vantelo/measure/DeviceCalibrationMapping.h"
#include "vantelo/measure/DeviceCalibrations.h"

namespace vantelo {

DeviceCalibrationService& DeviceCalibrationService::shared() {
    // The holder is a function-local static, built on the first call; the object itself comes from
    // the factory passed to it.
    static foundation::SharedInstance<DeviceCalibrationService> instance(
        [] { return std::make_shared<DeviceCalibrationService>(); });
    return instance.get();
}

DeviceCalibration DeviceCalibrationService::readDeviceCalibration() const {
    // An injected deviceService takes precedence, so the model can be chosen without the
    // catalogue.
    const device::Model model =
        deviceService ? deviceService->currentDevice() : device::ModelCatalogue::shared().current();
    if (const auto id = DeviceCalibrationMapping::calibrationId(model)) {
        foundation::log("Read device calibration for " + std::string(caseName(*id)));
        // Returned by value, so each caller gets its own copy of the table.
        return DeviceCalibrations::forId(*id);
    }
    // Not an error for the user: the newest model's table is the best guess for an unknown
    // (most likely newer) device, so it measures with that and we hear about the model.
    analytics::CrashReporter::shared().log("No calibration for device " + model.description());
    // The crash-report log above runs on every miss; the analytics error is sent only when
    // analyticsService has been set.
    if (analyticsService) analyticsService->logCoreError(CoreErrorCode::noDefaultCalibration);
    return DeviceCalibrations::forId(DeviceCalibrationId::iPhone14);
}

double DeviceCalibrationService::interpolate(const std::vector<std::pair<double, double>>& points, double x) {
    if (points.empty()) return 1;
    // Worked example with the points (0,1), (10,2), (10,5), (20,7). x = 5 falls in the first
    // segment: 1 + 5 × (1 / 10) = 1.5. x = 10 skips the first segment and the zero-width one and
    // gets 5 from the third. x = 25 finds no segment and gets 7. x = −1 gets 1 here.
    if (points.size() == 1 || x < points.front().first) return points.front().second;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const auto [x0, y0] = points[k];
        const auto [x1, y1] = points[k + 1];
        // x < x1 fails for a segment of zero width, since x ≥ x0 = x1 by then.
        if (x < x1) return y0 + (x - x0) * ((y1 - y0) / (x1 - x0));
    }
    return points.back().second;
}

// A std::map, so versions iterate in ascending order. The numbers need not be consecutive, and a
// display name may appear under several versions.
const std::map<int, std::vector<std::string>>& DeviceCalibrationService::changedDevicesByVersion() {
    static const std::map<int, std::vector<std::string>> changed{
        {2,
         {"iPhone 6",
          "iPhone 6 Plus",
          "iPad Pro (12.9-inch)",
          "iPad Air 2",
          "iPad Mini 4",
          "iPad (5th generation)",
          "iPad (6th generation)",
          "iPad (7th generation)",
          "iPad (8th generation)",
          "iPod touch (6th generation)",
          "iPod touch (7th generation)",
          "iPhone Xs",
          "iPhone Xs Max",
          "iPhone Xʀ",
          "iPhone 11",
          "iPhone 11 Pro",
          "iPhone 11 Pro Max",
          "iPhone 12",
          "iPhone 12 mini",
          "iPhone 12 Pro",
          "iPhone 12 Pro Max"}},
        {3,
         {"iPhone 6s",
          "iPhone 6s Plus",
          "iPad Pro (9.7-inch)",
          "iPhone 7",
          "iPhone 7 Plus",
          "iPad Pro (12.9-inch) (2nd generation)",
          "iPad Pro (10.5-inch)",
          "iPad Pro (12.9-inch) (3rd generation)",
          "iPad Pro (11-inch)",
          "iPad Pro (11-inch) (2nd generation)",
          "iPad Pro (12.9-inch) (4th generation)",
          "iPad Air (3rd generation)",
          "iPad Air (4th generation)",
          "iPad Mini (5th generation)"}},
        {4,
         {"iPhone 12",
          "iPhone 12 mini",
          "iPhone 12 Pro",
          "iPhone 12 Pro Max"}},
        {5,
         {"iPad Pro (12.9-inch) (3rd generation)",
          "iPad Pro (11-inch)",
          "iPad Air (3rd generation)",
          "iPad Mini (5th generation)",
          "iPad Pro (11-inch) (2nd generation)",
          "iPad Pro (12.9-inch) (4th generation)",
          "iPad Air (4th generation)"}},
        {6,
         {"iPad (5th generation)",
          "iPad (6th generation)",
          "iPad (7th generation)",
          "iPad (8th generation)",
          "iPad Air (3rd generation)",
          "iPad Mini (5th generation)",
          "iPad Pro (11-inch)",
          "iPad Pro (12.9-inch) (3rd generation)"}},
        {8,
         {"iPhone 14",
          "iPhone 14 Plus",
          "iPhone 14 Pro",
          "iPhone 14 Pro Max"}},
    };
    return changed;
}

}  // namespace vantelo
