/*
 * Uploads diagnostic records about the app's current state to a Firebase database, under a
 * time-stamped path for each device. diagnostics builds the record from user defaults and from the
 * shared Core, CameraService and LocaleService. It then hands the record to upload, which writes
 * it at datedPath below the configured device data root.
 */
#include "vantelo/engine/DataCollectionService.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/engine/CameraService.h"
#include "vantelo/engine/Configuration.h"
#include "vantelo/engine/Core.h"
#include "vantelo/engine/DateUtil.h"
#include "vantelo/engine/DeviceService.h"
#include "vantelo/engine/Formatters.h"
#include "vantelo/engine/IcuSupport.h"
#include "vantelo/engine/LocaleService.h"
#include "vantelo/engine/UserDefaultsAccessors.h"
#include "vantelo/engine/Util.h"

namespace vantelo {
namespace {

// Written in place of a missing value: a first installed version that was never stored, or a
// locale without a region.
constexpr const char* kNotAvailable = "N/A";

// Whether the user has granted camera access (not yet known counts as no).
bool hasCameraAccess() { return CameraService::shared().hasCameraAccess.load() == true; }

// The region of the platform's current locale ("CH" for de_CH); none for a bare language.
std::string regionCode() {
    std::string country = icusupport::locale(Formatters::currentLocaleIdentifier()).getCountry();
    return country.empty() ? kNotAvailable : country;
}

}  // namespace

// Built on the first call through the shared-instance wrapper; later calls return the same
// service.
DataCollectionService& DataCollectionService::shared() {
    static foundation::SharedInstance<DataCollectionService> instance(
        [] { return std::make_shared<DataCollectionService>(); });
    return instance.get();
}

// The path is "/<collection>/ios/<device name> <vendor identifier>/<formatted now>", so with
// "debug" every upload from a device lands under that device's folder, keyed by time.
std::string DataCollectionService::datedPath(const std::string& collection) {
    return "/" + collection + "/ios/" + DeviceService::deviceName() + " " + DeviceService::identifierForVendor() + "/" +
           DateUtil::recordDateFormatter()->string(foundation::Date::now());
}

void DataCollectionService::upload(const FirebaseService::Record& record, const std::string& collection,
                                   FirebaseService::Completion completion) {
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
    record["appOpenCount"] = defaults.integer("appOpenCount");
    record["activeLightSource"] = core.activeLightSource().key;
    record["isUserCalibrationEnabled"] = core.isUserCalibrationEnabled();
    record["userCalibrationFactor"] = core.userCalibrationFactor();
    // An unknown diffused state is written as null rather than as false.
    record["isDiffused"] = core.isDiffused ? FirebaseService::Record(*core.isDiffused) : FirebaseService::Record(nullptr);
    record["appVersion"] = Util::appVersion();
    // Falls back to "N/A" when the first installed version was never stored.
    record["firstInstalledAppVersion"] =
        defaults.string(UserDefaultsAccessors::firstInstalledVersionKey).value_or(kNotAvailable);
    record["isDiffuserDetectionEnabled"] = core.isDiffuserDetectionEnabled();
    record["hasCameraPermission"] = hasCameraAccess();
    record["diffuser"] = std::string(caseName(core.diffuser()));
    record["lang"] = LocaleService::shared().appLanguage().key;
    record["locale"] = regionCode();
    return record;
}

}  // namespace vantelo
