#pragma once
#include "vantelo/services/CalibrationType.h"
#include "vantelo/services/CalibrationUnit.h"

namespace vantelo {

// How the calibration pages reach the state of one calibration, which outlives them: the pages
// are made anew at every turn and read it afresh. The calibration screen implements it and
// applies the rules of its Next and Calibrate button to each change.
class CalibrationWorkflowDataHandler {
public:
    virtual ~CalibrationWorkflowDataHandler() = default;
    virtual CalibrationType getCalibrationType() const = 0;
    virtual CalibrationUnit getCalibrationUnit() const = 0;
    virtual void setCalibrationUnit(CalibrationUnit unit) = 0;
    virtual double getReferenceValue() const = 0;
    virtual void setReferenceValue(double value) = 0;
    virtual void setIsLightTooLow(bool tooLow) = 0;
    // The live uncalibrated reading, in the calibration unit.
    virtual void currentMeasurementUpdated(double value) = 0;
};

}  // namespace vantelo
