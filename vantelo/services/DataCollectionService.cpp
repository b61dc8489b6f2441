/*
 * Assembles a diagnostic snapshot of calibration, light source, diffuser, language and app state,
 * and uploads it, or any record, to the device-data realtime database. diagnostics builds the
 * record with diagnosticRecord and hands it to upload, which puts it at datedPath under the
 * configured root and passes the completion through unchanged.
 */
#include "vantelo/services/DataCollectionService.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreCameraService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/DateUtil.h"
#include "vantelo/support/Formatters.h"
#include "vantelo/support/IcuSupport.h"
#include "vantelo/support/UserDefaultsAccessors.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Written wherever a value is unknown: a first installed version that was never stored, or a
// locale without a region.
constexpr const char* kNotAvailable = "N/A";

// Whether the user has granted camera access (not yet known counts as no).
bool hasCameraAccess() {
    const CoreCameraService* camera = CoreCameraService::shared();
    // A missing camera service also counts as no access.
    return camera && camera->cameraAccess() == true;
}

// The region of the platform's current locale ("CH" for de_CH); none for a bare language.
std::string regionCode() {
    std::string country = icusupport::locale(Formatters::currentLocaleIdentifier()).getCountry();
    // N/A replaces an empty country, so the field is never an empty text.
    return country.empty() ? kNotAvailable : country;
}

}  // namespace

DataCollectionService& DataCollectionService::shared() {
    static foundation::SharedInstance<DataCollectionService> instance(
        [] { return std::make_shared<DataCollectionService>(); });
    return instance.get();
}

std::string DataCollectionService::datedPath(const std::string& collection) {
    // Example: collection "debug" gives "/debug/ios/<device name> <vendor identifier>/<formatted
    // now>"; two uploads from one device share a path only when the formatted time is the same.
    return "/" + collection + "/ios/" + DeviceService::deviceName() + " " + DeviceService::identifierForVendor() + "/" +
           DateUtil::recordDateFormatter()->string(foundation::Date::now());
}

void DataCollectionService::upload(const FirebaseService::Record& record, const std::string& collection,
                                   FirebaseService::Completion completion) {
    // The root is always the device-data database, whatever the collection.
    FirebaseService::put(Configuration::shared().deviceDataDatabaseRoot(), datedPath(collection), record,
                         std::move(completion));
}

void DataCollectionService::diagnostics(const std::string& subject, FirebaseService::Completion completion) {
    upload(diagnosticRecord(subject), "debug", std::move(completion));
}

FirebaseService::Record DataCollectionService::diagnosticRecord(const std::string& subject) {
    auto& defaults = foundation::UserDefaults::standard();
    Core& core = Core::shared();
    FirebaseService::Record record;
    record["subject"] = subject;
    record["appOpenCount"] = defaults.integer(SettingsKey::appOpenCount);
    record["activeLightSource"] = core.activeLightSource().key;
    // Both the switch and the factor are sent, because the factor is kept while the switch is off.
    record["isUserCalibrationEnabled"] = core.isUserCalibrationEnabled();
    record["userCalibrationFactor"] = core.userCalibrationFactor();
    // An unknown diffuser state is sent as JSON null rather than left out.
    record["isDiffused"] = core.isDiffused ? FirebaseService::Record(*core.isDiffused) : FirebaseService::Record(nullptr);
    record["appVersion"] = Util::appVersion();
    record["firstInstalledAppVersion"] =
        defaults.string(SettingsKey::firstInstalledVersion).value_or(kNotAvailable);
    record["isDiffuserDetectionEnabled"] = core.isDiffuserDetectionEnabled();
    record["hasCameraPermission"] = hasCameraAccess();
    record["diffuser"] = std::string(caseName(core.diffuser()));
    record["lang"] = LocaleService::shared().appLanguage().key;
    record["locale"] = regionCode();
    return record;
}

}  // namespace vantelo
