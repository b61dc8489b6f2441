#pragma once
#include <string>

#include "vantelo/services/FirebaseService.h"

namespace vantelo {

// Dated records in the device-data database: calibrations ("calibration-data") and the
// diagnostic record ("debug") that goes with support mails and site visits.
class DataCollectionService {
public:
    static DataCollectionService& shared();

    DataCollectionService() = default;
    DataCollectionService(const DataCollectionService&) = delete;
    DataCollectionService& operator=(const DataCollectionService&) = delete;

    // Puts `record` at "/" + collection + "/ios/" + device name + " " + vendor identifier + "/" +
    // now in Zurich time ("yyyy-MM-dd'T'HH:mm:ss"). Two uploads within a second share the path.
    void upload(const FirebaseService::Record& record, const std::string& collection,
                FirebaseService::Completion completion);
    // Uploads the diagnostic record with this subject to "debug".
    void diagnostics(const std::string& subject, FirebaseService::Completion completion);

    // The diagnostic record, read now: subject, app-open count, light source, calibration,
    // diffuser state, versions, camera permission, language and region.
    static FirebaseService::Record diagnosticRecord(const std::string& subject);
    static std::string datedPath(const std::string& collection);
};

}  // namespace vantelo
