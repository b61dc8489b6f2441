/*
 * Serializes one entry into an ordered JSON object whose keys keep this insertion order. Each
 * number passes through seriesNumber and the note is copied as it stands.
 */
#include "vantelo/devmode/CoreLogEntry.h"

#include "vantelo/devmode/SeriesJson.h"

namespace vantelo {

nlohmann::ordered_json CoreLogEntry::toJson() const {
    nlohmann::ordered_json entry;
    entry["H"] = seriesNumber(H);
    entry["time"] = seriesNumber(time);
    entry["iso"] = seriesNumber(iso);
    entry["targetOffset"] = seriesNumber(targetOffset);
    entry["refLux"] = seriesNumber(refLux);
    entry["note"] = note;
    return entry;
}

}  // namespace vantelo
