#pragma once
// A measurement series: the camera's lens and brightness channel, when it was started (Swiss
// time), the set-up the remote control names at its upload, and the entries of every run since.
// Shared by reference between the logger and the upload.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantelo/devmode/CoreLogEntry.h"

namespace vantelo {

class CoreLog {
public:
    // A new series from the camera and the clock.
    CoreLog();

    float fNumber;  // the lens aperture as an f-number; NaN without a capture device
    double focalLength;  // mm
    std::string brightnessChannel;
    std::string dateCreated;  // "yyyy-MM-dd", Europe/Zurich
    std::string timeCreated;  // "HH:mm:ss", Europe/Zurich
    std::optional<std::string> setup;
    std::vector<CoreLogEntry> entries;

    // The series as the database stores it: "fNumber", "focalLength", "brightnessChannel",
    // "dateCreated", "timeCreated", "setup" (absent while none), "entries" and "deviceData" (the
    // camera's, absent when it has none); numbers that are not finite as "inf", "-inf", "nan".
    nlohmann::ordered_json toDictionary() const;
};

}  // namespace vantelo
