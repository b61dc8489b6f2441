/*
 * Maps each engine setting onto one key of the standard user defaults, converting on the way.
 * Light sources are stored by key and resolved through the catalogue, the diffuser as its raw
 * integer, diffuser detection negated, and the camera position as text in the screen's fixed
 * space. Two number settings write their default back on the first read that finds nothing.
 */
#include "vantelo/measure/CoreUserDefaults.h"

#include <cmath>
#include <string>

#include "platform/foundation/NumberText.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "vantelo/measure/LightSources.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

constexpr double kDefaultUserCalibrationFactor = 1.0;
constexpr double kDefaultDliHours = 18.0;  // h

foundation::UserDefaults& store() { return foundation::UserDefaults::standard(); }

// The stored value, or the default written back when the key is absent or holds 0.
double doubleWithDefault(const std::string& key, double fallback) {
    const double value = store().doubleValue(key);
    // A stored 0 cannot be told apart from an absent key: setDliHours(0) followed by dliHours()
    // returns 18.0 and overwrites the 0. NaN passes this test, because NaN != 0, and is returned
    // as stored.
    if (value != 0) return value;
    store().setDouble(key, fallback);
    return fallback;
}

}  // namespace

LightSource CoreUserDefaults::activeLightSource() {
    const auto key = store().string(SettingsKey::activeLightSource);
    // Only the key is saved, so the factors on read come from the catalogue. A source saved with
    // factors of its own reads back with the catalogue entry's factors for that key, or as the
    // default when the key is not in the catalogue.
    return key ? LightSources::byKey(*key) : LightSources::defaultLightSource();
}

void CoreUserDefaults::setActiveLightSource(const LightSource& lightSource) {
    store().setString(SettingsKey::activeLightSource, lightSource.key);
}

double CoreUserDefaults::userCalibrationFactor() {
    return doubleWithDefault(SettingsKey::userCalibrationFactor, kDefaultUserCalibrationFactor);
}

void CoreUserDefaults::setUserCalibrationFactor(double factor) { store().setDouble(SettingsKey::userCalibrationFactor, factor); }

bool CoreUserDefaults::isUserCalibrationEnabled() { return store().boolValue(SettingsKey::userCalibrationEnabled); }

void CoreUserDefaults::setUserCalibrationEnabled(bool enabled) { store().setBool(SettingsKey::userCalibrationEnabled, enabled); }

bool CoreUserDefaults::isDiffuserDetectionEnabled() { return !store().boolValue(SettingsKey::diffuserDetectionDisabled); }

void CoreUserDefaults::setDiffuserDetectionEnabled(bool enabled) {
    store().setBool(SettingsKey::diffuserDetectionDisabled, !enabled);
}

double CoreUserDefaults::dliHours() { return doubleWithDefault(SettingsKey::dliHours, kDefaultDliHours); }

void CoreUserDefaults::setDliHours(double hours) { store().setDouble(SettingsKey::dliHours, hours); }

Diffuser CoreUserDefaults::diffuser() {
    // Only 0 and 1 are ever written; any other number is treated like no setting.
    return store().integer(SettingsKey::diffuser) == rawValue(Diffuser::ACCESSORY) ? Diffuser::ACCESSORY : Diffuser::PAP_80;
}

void CoreUserDefaults::setDiffuser(Diffuser diffuser) { store().setInteger(SettingsKey::diffuser, rawValue(diffuser)); }

std::optional<ui::Point> CoreUserDefaults::cameraPosition() {
    const auto text = store().string(SettingsKey::cameraPosition);
    if (!text) return std::nullopt;

    const std::string_view all(*text);
    const auto first = all.find(X_Y_DELIMITER);
    if (first == std::string_view::npos) return std::nullopt;
    // Example: "12.5|300" gives first = 4, rest = "300" and second = "300". "12.5|300|7" gives the
    // same second part. "12.5" alone has no delimiter and gives no position.
    const auto rest = all.substr(first + X_Y_DELIMITER.size());
    // Parts after the second are ignored.
    const auto second = rest.substr(0, rest.find(X_Y_DELIMITER));

    const auto x = foundation::parseDouble(all.substr(0, first));
    const auto y = foundation::parseDouble(second);
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;

    const auto& screen = ui::Screen::main();
    // This reverses the conversion in setCameraPosition: fixed-space coordinates are mapped back
    // into the space of the current orientation.
    return screen.coordinateSpace().convertFrom(ui::Point{*x, *y}, screen.fixedCoordinateSpace());
}

void CoreUserDefaults::setCameraPosition(ui::Point position) {
    const auto& screen = ui::Screen::main();
    // The point is converted before it is formatted, so the stored text does not depend on the
    // orientation at the time of saving.
    const ui::Point fixed = screen.coordinateSpace().convert(position, screen.fixedCoordinateSpace());
    store().setString(SettingsKey::cameraPosition,
                      foundation::describe(fixed.x) + std::string(X_Y_DELIMITER) + foundation::describe(fixed.y));
}

}  // namespace vantelo
