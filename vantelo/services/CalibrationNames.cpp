/*
 * Maps the calibration enums to the fixed case names that records carry and, for units, to a
 * localized display name; any value but PPFD or CHART takes the other name.
 */
#include "platform/foundation/Bundle.h"
#include "vantelo/services/CalibrationType.h"
#include "vantelo/services/CalibrationUnit.h"

namespace vantelo {

std::string caseName(CalibrationUnit unit) { return unit == CalibrationUnit::PPFD ? "PPFD" : "ILLUMINANCE"; }

std::string localizedName(CalibrationUnit unit) {
    return foundation::localized(unit == CalibrationUnit::PPFD ? "generic.ppfd" : "generic.illuminance");
}

std::string caseName(CalibrationType type) { return type == CalibrationType::CHART ? "CHART" : "METER"; }

}  // namespace vantelo
