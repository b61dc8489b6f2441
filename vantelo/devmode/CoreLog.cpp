/*
 * Reads the camera's lens values, brightness channel and the current date and time when a series
 * is created. toDictionary turns the series into an ordered JSON object whose entries keep the
 * order in which they were appended.
 */
#include "vantelo/devmode/CoreLog.h"

#include <limits>

#include "platform/av/CaptureDevice.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/devmode/SeriesJson.h"
#include "vantelo/support/DateUtil.h"

namespace vantelo {

CoreLog::CoreLog() {
    auto& camera = CameraService::shared();
    // The series keeps the moment it was created, not the moment of its first entry.
    const auto [date, time] = DateUtil::datePart();
    dateCreated = date;
    timeCreated = time;
    focalLength = camera.focalLength;
    // Without a capture device (camera access refused) there is no aperture to record.
    fNumber = camera.device ? camera.device->lensAperture() : std::numeric_limits<float>::quiet_NaN();
    brightnessChannel = camera.brightnessChannel;
}

nlohmann::ordered_json CoreLog::toDictionary() const {
    nlohmann::ordered_json series;
    series["fNumber"] = seriesNumber(fNumber);
    series["focalLength"] = seriesNumber(focalLength);
    series["brightnessChannel"] = brightnessChannel;
    series["dateCreated"] = dateCreated;
    series["timeCreated"] = timeCreated;
    // While no set-up has been named, the key is left out rather than written as null.
    if (setup) series["setup"] = *setup;
    series["entries"] = nlohmann::ordered_json::array();
    for (const auto& entry : entries) series["entries"].push_back(entry.toJson());
    // Device data is read each time this is called, so it describes the camera at upload, not at
    // the series' creation.
    if (auto deviceData = CameraService::shared().deviceData()) series["deviceData"] = *deviceData;
    return series;
}

}  // namespace vantelo
