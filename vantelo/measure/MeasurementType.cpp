/*
 * Converts measurement types between their stored raw integers and the names analytics reports.
 */
#include "vantelo/measure/MeasurementType.h"

namespace vantelo {

std::optional<MeasurementType> measurementTypeFromRaw(int rawValue) {
    switch (rawValue) {
        case 0: return MeasurementType::PPFD;
        case 1: return MeasurementType::DLI;
        case 2: return MeasurementType::ILLUMINANCE;
        case 3: return MeasurementType::CCT;
        // Any raw value outside 0 … 3 gives none; for every listed type t,
        // measurementTypeFromRaw(rawValue(t)) returns t.
        default: return std::nullopt;
    }
}

std::string_view caseName(MeasurementType type) {
    switch (type) {
        case MeasurementType::PPFD: return "PPFD";
        case MeasurementType::DLI: return "DLI";
        case MeasurementType::ILLUMINANCE: return "ILLUMINANCE";
        case MeasurementType::CCT: return "CCT";
    }
    return {};
}

}  // namespace vantelo
