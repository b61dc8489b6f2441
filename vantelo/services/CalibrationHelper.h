#pragma once
// The rules of the user calibration: the factor by which the engine multiplies every illuminance
// once the user has calibrated against a reference. It keeps no state: the factor and its switch
// live in `Core`, the history in three settings keys.
#include <cstdint>
#include <utility>

#include "vantelo/services/CalibrationResult.h"
#include "vantelo/services/CalibrationUnit.h"

namespace vantelo {

class CalibrationHelper {
public:
    static CalibrationHelper& shared();

    static constexpr double CALIBRATION_FACTOR_MIN = 0.3;
    static constexpr double CALIBRATION_FACTOR_MAX = 3.0;
    static constexpr std::int64_t CURRENT_DEVICE_CALIBRATION_VERSION = 9;

    // factor = reference / measured, both in `unit`. Refused without a change when either is not
    // greater than 0, when the reference is not finite or its whole number would not fit 64 bits,
    // or when the factor is not finite and positive (INVALID_VALUES); unless `force`, a factor
    // outside the open interval (0.3, 3.0) is OUT_OF_RANGE. Otherwise the factor is stored and
    // switched on with its date, reference text and version.
    CalibrationResult applyUserCalibration(CalibrationUnit unit, bool force, double measured, double reference);

    // The reading in `unit` without the user calibration, and the factor taken out (1.0 when
    // the user calibration is off). A missing reading stays NaN.
    std::pair<double, double> uncalibratedReading(CalibrationUnit unit) const;

    // Whether the stored user calibration predates a device-calibration change for this device;
    // advances the stored version to the current one, one stored step at a time.
    bool needsImprovedMeasurementNotice();
    // On each appearance of the main screen: when there is somewhere to show the notice and the
    // check says so, tells the user and retires the user calibration. Without a key window with
    // a root controller nothing is checked, so the check runs again next time.
    void showImprovedMeasurementNoticeIfNeeded();

    void resetUserCalibrationToFactory();
    // The settings screen's calibration switch: on brings the stored factor back, off keeps it.
    void restoreLastUserCalibration();
    void useFactoryCalibration();

private:
    CalibrationHelper() = default;
};

}  // namespace vantelo
