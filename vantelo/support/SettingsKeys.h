#pragma once
// Every key under which the application keeps a setting, defined once here and used by name
// everywhere, grouped by the code that owns the value. The texts are the stored keys and never
// change: a renamed key would lose what users have stored under the old one. Some are
// deliberately meaningless, as they were chosen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"

namespace vantelo {

// A settings key and the type of the value stored under it. It reads as its text wherever the
// settings store takes a key.
template <typename T>
struct Key {
    using Value = T;
    std::string_view name;

    operator std::string() const { return std::string(name); }
};

namespace SettingsKey {

// ---- The engine's settings (`CoreUserDefaults`) ----
inline constexpr Key<std::string> activeLightSource{"currentLightSourceKey"};
inline constexpr Key<double> userCalibrationFactor{"userCalibrationFactor"};
inline constexpr Key<bool> userCalibrationEnabled{"userCalibrationEnabled"};
inline constexpr Key<bool> diffuserDetectionDisabled{"diffuserDetectionDisabled"};
inline constexpr Key<double> dliHours{"currentLightingTimeHrs"};
inline constexpr Key<std::int64_t> diffuser{"eyMB8lxc31"};        // raw value of `Diffuser`
inline constexpr Key<std::string> cameraPosition{"4Ewybkb6Ha"};  // "x|y" in screen points

// ---- Shared accessors (`UserDefaultsAccessors`) ----
inline constexpr Key<std::int64_t> referAFriendModulo{"referAFriendModulo"};
inline constexpr Key<std::int64_t> illuminanceUnit{"illuminanceUnit"};  // raw value of `IlluminanceUnit`
inline constexpr Key<foundation::Date> lastGuidesCacheUpdate{"lastGuidesCacheUpdate"};
inline constexpr Key<foundation::Date> lastCalibrationDate{"lastCalibrationDate2"};
inline constexpr Key<std::string> firstInstalledVersion{"QZvgiCtQuf"};

// ---- The user calibration's history (`CalibrationHelper`) ----
// The device-calibration version the user calibration was taken with.
inline constexpr Key<std::int64_t> deviceCalibrationVersion{"deviceCalibrationVersion"};
// The whole-number reference, a blank and the unit text of the last calibration.
inline constexpr Key<std::string> lastCalibrationValue{"lastCalibrationValue2"};

// ---- The platform's locale settings, read and overridden by the application ----
inline constexpr Key<std::vector<std::string>> appleLanguages{"AppleLanguages"};
inline constexpr Key<std::string> appleLocale{"AppleLocale"};

// ---- Start-up, onboarding and usage counts (`AppDelegate`, analytics) ----
inline constexpr Key<bool> hasAcceptedTerms{"hasAcceptedTerms"};
inline constexpr Key<bool> hasViewedWalkthrough{"hasViewedWalkthrough"};
inline constexpr Key<bool> hasSeenGuides{"hasSeenGuides"};
inline constexpr Key<std::int64_t> appOpenCount{"appOpenCount"};
inline constexpr Key<std::int64_t> openCountSinceOnboarding{"openCountSinceOnboarding"};
inline constexpr Key<std::int64_t> currentPropertyIndex{"currentPropertyIndex"};  // raw `MeasurementType`
inline constexpr Key<std::string> previousAppVersion{"previousAppVersion"};
inline constexpr Key<std::int64_t> referralCount{"AsG9PqFmVp"};  // completed "refer a friend" shares
// Written by earlier versions; start-up migrates them.
inline constexpr Key<std::string> lastGuidesViewedAppVersion{"lastGuidesViewedAppVersion"};
inline constexpr Key<double> currentCalibrationFactor{"currentCalibrationFactor2"};
inline constexpr Key<double> lastCalibrationFactor{"lastCalibrationFactor2"};

// ---- The settings screen's switches ----
inline constexpr Key<bool> advancedReadings{"advancedReadings"};
inline constexpr Key<bool> positionIndicator{"positionIndicator"};
inline constexpr Key<bool> latchingHoldMode{"DJZGXkV13p"};
inline constexpr Key<bool> speechMode{"viEI8MRmkG"};
inline constexpr Key<bool> developerMode{"QDbTVTB2wQ"};

// ---- The program on Linux ----
inline constexpr Key<std::string> emulatedDeviceModel{"emulatedDeviceModel"};  // a catalogue name

// ---- The settings screen and the accessory placement screens ----
// Whether the accessory-placement help was seen (its row shows a badge until then).
inline constexpr Key<bool> accessoryPlacementHelpSeen{"kCWfp4cNa3"};
// ---- The developer screen's remote control (`VanteloConnectService`) ----
inline constexpr Key<std::string> lastConnectId{"Mh3OfaVYkQ"};  // the last connect ID the server accepted
// ---- The guide cache (`WebArchiveService`) and the guide view ----
inline constexpr Key<std::string> lastGuidesCacheUpdateAppVersion{"lastGuidesCacheUpdateAppVersion"};
// The app language the cache was made in: a cache of another language is refreshed.
inline constexpr Key<std::string> lastGuidesCacheUpdateLanguage{"lastGuidesCacheUpdateLanguage"};

}  // namespace SettingsKey

}  // namespace vantelo
