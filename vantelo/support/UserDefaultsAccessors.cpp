/*
 * Reads and writes typed settings through the store each caller passes, with one fixed default per
 * key. `referAFriendModulo` and `illuminanceUnit` write their default back when the stored value
 * is missing or unusable. The observed unit, the dates and the first-installed version only read,
 * or write only when absent. `takeAppleLanguages` removes the override it returns.
 */
#include "vantelo/support/UserDefaultsAccessors.h"

#include <iostream>
#include <limits>

#include "platform/foundation/Log.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Gives none for an absent key, a value not held as a 64-bit integer, or a raw value outside 0..1;
// both unit readers share it.
std::optional<IlluminanceUnit> storedUnit(const foundation::UserDefaults& defaults) {
    auto value = defaults.object(SettingsKey::illuminanceUnit);
    if (!value) return std::nullopt;
    auto* raw = value->get<std::int64_t>();
    if (!raw || *raw < 0 || *raw > 1) return std::nullopt;
    return illuminanceUnitFromRaw(static_cast<int>(*raw));
}

}  // namespace

std::int64_t UserDefaultsAccessors::referAFriendModulo(foundation::UserDefaults& defaults) {
    auto modulo = defaults.integer(SettingsKey::referAFriendModulo);
    // A stored 0 counts as unset and is replaced by 5.
    if (modulo != 0) return modulo;
    defaults.setInteger(SettingsKey::referAFriendModulo, 5);
    return 5;
}

IlluminanceUnit UserDefaultsAccessors::illuminanceUnit(foundation::UserDefaults& defaults) {
    if (auto unit = storedUnit(defaults)) return *unit;
    defaults.setInteger(SettingsKey::illuminanceUnit, rawValue(IlluminanceUnit::LUX));
    return IlluminanceUnit::LUX;
}

IlluminanceUnit UserDefaultsAccessors::observedIlluminanceUnit(const foundation::UserDefaults& defaults) {
    return storedUnit(defaults).value_or(IlluminanceUnit::LUX);
}

foundation::UserDefaults::Observation UserDefaultsAccessors::observeIlluminanceUnit(
    std::function<void(IlluminanceUnit)> handler, foundation::UserDefaults& defaults) {
    // `defaults` is captured by reference, so the store must outlive the observation. The handler
    // rereads the store instead of using the changed values, so it gets the same LUX fallback as
    // the first call.
    auto observation = defaults.observe(SettingsKey::illuminanceUnit, [handler, &defaults](const auto&, const auto&) {
        handler(observedIlluminanceUnit(defaults));
    });
    // Called once right away after registering, so the caller starts with the current unit.
    handler(observedIlluminanceUnit(defaults));
    return observation;
}

foundation::Date UserDefaultsAccessors::lastGuidesCacheUpdate(const foundation::UserDefaults& defaults) {
    // Date{0} is the default for an absent value.
    return defaults.date(SettingsKey::lastGuidesCacheUpdate).value_or(foundation::Date{0});
}

std::optional<foundation::Date> UserDefaultsAccessors::lastCalibrationDate(const foundation::UserDefaults& defaults) {
    return defaults.date(SettingsKey::lastCalibrationDate);
}

std::int64_t UserDefaultsAccessors::incremented(std::int64_t count) {
    if (count < 0) count = 0;
    // A negative count restarts from 0: -3 gives 1, while the largest int64 stays the largest.
    return count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
}

void UserDefaultsAccessors::setFirstInstalledVersionIfAbsent(const std::string& version,
                                                             foundation::UserDefaults& defaults) {
    auto stored = defaults.object(SettingsKey::firstInstalledVersion);
    // Only a stored text counts as present; a value of another type is overwritten.
    if (stored && stored->is<std::string>()) return;
    defaults.setString(SettingsKey::firstInstalledVersion, version);
}

std::optional<std::vector<std::string>> UserDefaultsAccessors::takeAppleLanguages(foundation::UserDefaults& defaults) {
    // Only a value in the application's own domain counts; without one, nothing is removed.
    if (!defaults.hasApplicationValue(SettingsKey::appleLanguages)) return std::nullopt;
    auto languages = defaults.stringArray(SettingsKey::appleLanguages);
    if (!languages) {
        std::string problem = "The stored \"AppleLanguages\" is not a list of texts; it is removed and the "
                              "device's languages apply";
        std::cerr << "vantelo: " << problem << '\n';
        foundation::log("❌ " + problem);
    }
    // Removed even when it was not a list of texts, so a bad value does not survive to the next
    // launch.
    defaults.removeObject(SettingsKey::appleLanguages);
    defaults.synchronize();
    return languages;
}

}  // namespace vantelo
