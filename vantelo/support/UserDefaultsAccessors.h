#pragma once
// Typed accessors on the settings store that several screens share, each with its default
// defined once here (the keys are in SettingsKeys.h). Every accessor takes the store to use; the
// standard one by default.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {

class UserDefaultsAccessors {
public:
    UserDefaultsAccessors() = delete;

    // Absent or 0: stores 5 and gives 5.
    static std::int64_t referAFriendModulo(foundation::UserDefaults& defaults = foundation::UserDefaults::standard());

    // The raw value of `IlluminanceUnit`. Absent, or anything but 0 and 1 (never written by the
    // application): stores 1 and gives `LUX`, so a fresh installation never shows foot-candles.
    static IlluminanceUnit illuminanceUnit(foundation::UserDefaults& defaults = foundation::UserDefaults::standard());

    // The observable form of the same key, for screens that follow the unit. It reads absent and
    // unknown values as `LUX` as the accessor above does, but writes nothing. The handler runs at
    // once with the current unit, then on every write of the key (on the writing thread); the
    // observation ends when the returned object is destroyed or invalidated.
    static IlluminanceUnit observedIlluminanceUnit(
        const foundation::UserDefaults& defaults = foundation::UserDefaults::standard());
    [[nodiscard]] static foundation::UserDefaults::Observation observeIlluminanceUnit(
        std::function<void(IlluminanceUnit)> handler,
        foundation::UserDefaults& defaults = foundation::UserDefaults::standard());

    // The stored date; absent or not a date: 1 January 1970 00:00:00 UTC.
    static foundation::Date lastGuidesCacheUpdate(
        const foundation::UserDefaults& defaults = foundation::UserDefaults::standard());
    // The stored date; absent or not a date: none.
    static std::optional<foundation::Date> lastCalibrationDate(
        const foundation::UserDefaults& defaults = foundation::UserDefaults::standard());

    // A stored opening count plus one. The counts come from a file on disk: a negative one counts
    // from 0, one at the top of the range stays there rather than overflow.
    static std::int64_t incremented(std::int64_t count);

    // Stores `version` when the key holds no text; never overwrites a stored version.
    static void setFirstInstalledVersionIfAbsent(
        const std::string& version, foundation::UserDefaults& defaults = foundation::UserDefaults::standard());

    // Takes the application's own language override out of the store, so that the platform's
    // preferred languages are the device's own: gives the override, removes the key from the
    // application's domain and synchronises. Gives none when the application has no override of
    // its own (the device's list behind it is not an override, and writing it back would pin
    // the device's current languages on the application for good). A stored value that is not a
    // list of texts is reported, removed and read as none.
    static std::optional<std::vector<std::string>> takeAppleLanguages(
        foundation::UserDefaults& defaults = foundation::UserDefaults::standard());
};

}  // namespace vantelo
