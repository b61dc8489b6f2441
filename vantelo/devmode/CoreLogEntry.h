#pragma once
// One entry of a measurement series: the means over one second of the camera's brightness and
// exposure and of the reference meter's illuminance, with the run's note.
#include <string>

#include <nlohmann/json.hpp>

namespace vantelo {

class CoreLogEntry {
public:
    double H = 0;             // mean of `Core::meanY`, 0…1
    double time = 0;          // s, mean exposure time
    double iso = 0;           // mean ISO
    double targetOffset = 0;  // EV, mean exposure-target offset
    double refLux = 0;        // lux, mean reference illuminance
    std::string note;

    // The keys "H", "time", "iso", "targetOffset", "refLux", "note"; a number that is not finite
    // as "inf", "-inf" or "nan".
    nlohmann::ordered_json toJson() const;
};

}  // namespace vantelo
