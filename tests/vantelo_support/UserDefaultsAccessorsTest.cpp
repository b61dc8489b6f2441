/*
 * Tests of the typed accessors over the user defaults store. They check the values used when
 * nothing is stored, which stored values are accepted, and which ones get rewritten. They also
 * cover observing the illuminance unit, the count increment and taking the language override. Each
 * test starts from a fresh TestEnvironment, and `env.relaunch()` stands for a new run of the app,
 * so a value cached per run, or a value that must outlive a relaunch, can be checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/support/DisplayZoomUtil.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

using foundation::PropertyArray;
using foundation::PropertyValue;

class UserDefaultsAccessorsTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    // The store is replaced by a relaunch: always ask for the current one.
    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }
};

// Reading the two accessors is enough to store their values: LUX is stored as the integer 1, and
// the modulo as 5. The first-version key stays absent, the guides-cache date falls back to
// Date{0}, and the calibration date is empty.
TEST_F(UserDefaultsAccessorsTest, FreshInstallationStoresLuxAndModuloFiveButNoFirstVersion) {
    EXPECT_EQ(UserDefaultsAccessors::illuminanceUnit(), IlluminanceUnit::LUX);
    EXPECT_EQ(UserDefaultsAccessors::referAFriendModulo(), 5);
    auto stored = env.storedSettings();
    EXPECT_EQ(stored.at("illuminanceUnit"), PropertyValue(1));
    EXPECT_EQ(stored.at("referAFriendModulo"), PropertyValue(5));
    EXPECT_EQ(stored.count("QZvgiCtQuf"), 0u);
    EXPECT_EQ(UserDefaultsAccessors::lastGuidesCacheUpdate(), foundation::Date{0});
    EXPECT_EQ(UserDefaultsAccessors::lastCalibrationDate(), std::nullopt);
}

TEST_F(UserDefaultsAccessorsTest, IlluminanceUnitReadsOnlyZeroAndOneAndRepairsTheRest) {
    struct Case {
        std::optional<PropertyValue> stored;
        IlluminanceUnit unit;
        PropertyValue storedAfter;
    };
    // Only the integers 0 (FC) and 1 (LUX) are read as they stand. An absent value, any other
    // integer, the text "0" and an array all read as LUX and are stored back as 1.
    const std::vector<Case> cases{
        {std::nullopt, IlluminanceUnit::LUX, PropertyValue(1)},
        {PropertyValue(0), IlluminanceUnit::FC, PropertyValue(0)},
        {PropertyValue(1), IlluminanceUnit::LUX, PropertyValue(1)},
        {PropertyValue(7), IlluminanceUnit::LUX, PropertyValue(1)},
        {PropertyValue(-1), IlluminanceUnit::LUX, PropertyValue(1)},
        {PropertyValue("0"), IlluminanceUnit::LUX, PropertyValue(1)},
        {PropertyValue(PropertyArray{}), IlluminanceUnit::LUX, PropertyValue(1)},
    };
    for (auto& c : cases) {
        // The trace shows the stored value as property-list XML, which tells apart the integer 0
        // from the text "0".
        SCOPED_TRACE(c.stored ? writePropertyListXml(*c.stored) : "absent");
        if (c.stored)
            defaults().set("illuminanceUnit", *c.stored);
        else
            defaults().removeObject("illuminanceUnit");
        // The observable form agrees with the typed accessor before it ever ran...
        EXPECT_EQ(UserDefaultsAccessors::observedIlluminanceUnit(), c.unit);
        // ...and writes nothing itself.
        EXPECT_EQ(defaults().object("illuminanceUnit"), c.stored);
        // The typed accessor is the one that writes the repair, so the stored value is checked
        // again after it.
        EXPECT_EQ(UserDefaultsAccessors::illuminanceUnit(), c.unit);
        EXPECT_EQ(defaults().object("illuminanceUnit"), c.storedAfter);
    }
}

// The five reports are: LUX at once from the empty store, then FC for 0, LUX for 1, LUX again for
// the removal (absent reads as LUX), and FC for 0. The last write comes after the scope and is not
// reported.
TEST_F(UserDefaultsAccessorsTest, ObservedUnitIsReportedAtOnceAndOnEveryWrite) {
    std::vector<IlluminanceUnit> seen;
    {
        // The observation lasts as long as the returned object does; leaving the block ends it.
        auto observation = UserDefaultsAccessors::observeIlluminanceUnit([&](IlluminanceUnit unit) { seen.push_back(unit); });
        defaults().setInteger("illuminanceUnit", 0);
        defaults().setInteger("illuminanceUnit", 1);
        defaults().removeObject("illuminanceUnit");
        defaults().setInteger("illuminanceUnit", 0);
    }
    defaults().setInteger("illuminanceUnit", 1);  // after the observation has ended
    EXPECT_EQ(seen, (std::vector<IlluminanceUnit>{IlluminanceUnit::LUX, IlluminanceUnit::FC, IlluminanceUnit::LUX,
                                                  IlluminanceUnit::LUX, IlluminanceUnit::FC}));
}

// A stored 0 reads as 5 and 5 is written back. A nonzero 3 is returned and left as it is.
TEST_F(UserDefaultsAccessorsTest, ReferAFriendModuloReplacesOnlyZero) {
    defaults().setInteger("referAFriendModulo", 0);
    EXPECT_EQ(UserDefaultsAccessors::referAFriendModulo(), 5);
    EXPECT_EQ(defaults().integer("referAFriendModulo"), 5);
    defaults().setInteger("referAFriendModulo", 3);
    EXPECT_EQ(UserDefaultsAccessors::referAFriendModulo(), 3);
    EXPECT_EQ(defaults().integer("referAFriendModulo"), 3);
}

TEST_F(UserDefaultsAccessorsTest, DatesReadOnlyStoredDates) {
    struct Case {
        std::optional<PropertyValue> stored;
        std::optional<foundation::Date> date;
    };
    // Only values stored as Dates are read, including fractional and negative seconds. The text of
    // a day and a bare number of seconds both read as no date.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {PropertyValue(foundation::Date{1'700'000'000.5}), foundation::Date{1'700'000'000.5}},
        {PropertyValue(foundation::Date{-86400}), foundation::Date{-86400}},
        {PropertyValue("2024-01-01"), std::nullopt},
        {PropertyValue(1'700'000'000.0), std::nullopt},
    };
    for (auto& c : cases) {
        // Both keys get the same stored value, so each case checks both accessors.
        for (auto* key : {"lastGuidesCacheUpdate", "lastCalibrationDate2"}) {
            if (c.stored)
                defaults().set(key, *c.stored);
            else
                defaults().removeObject(key);
        }
        EXPECT_EQ(UserDefaultsAccessors::lastCalibrationDate(), c.date);
        // Where no date is read, the guides-cache accessor gives Date{0} instead of an empty
        // value.
        EXPECT_EQ(UserDefaultsAccessors::lastGuidesCacheUpdate(), c.date.value_or(foundation::Date{0}));
    }
}

// The first call stores "2.3.1". The later calls, in the same run and after a relaunch, leave it
// in place.
TEST_F(UserDefaultsAccessorsTest, FirstInstalledVersionIsKeptThroughLaterVersions) {
    UserDefaultsAccessors::setFirstInstalledVersionIfAbsent("2.3.1");
    UserDefaultsAccessors::setFirstInstalledVersionIfAbsent("2.4.0");
    env.relaunch();
    UserDefaultsAccessors::setFirstInstalledVersionIfAbsent("3.0.0");
    EXPECT_EQ(defaults().string("QZvgiCtQuf"), "2.3.1");
    // A stored value that is not a text is no version.
    defaults().setInteger("QZvgiCtQuf", 7);
    // The integer stored under the key counts as no version, so this call replaces it with the
    // text "3.0.0".
    UserDefaultsAccessors::setFirstInstalledVersionIfAbsent("3.0.0");
    EXPECT_EQ(defaults().object("QZvgiCtQuf"), PropertyValue("3.0.0"));
}

TEST_F(UserDefaultsAccessorsTest, StoredCountsThatAreNegativeOrHugeStillCountSoundly) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    // The cases pin the increment: a negative count goes to 1, as 0 does, and the largest int64
    // stays where it is instead of overflowing.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 1}, {1, 2}, {-5, 1}, {top - 1, top}, {top, top}};
    for (auto [stored, next] : cases) EXPECT_EQ(UserDefaultsAccessors::incremented(stored), next) << stored;
}

// The app's own AppleLanguages value is always removed. A list of texts, even an empty one, is
// returned; no value gives an empty result. A value of any other shape also gives an empty result
// and writes a log line. In every case the device's list shows through afterwards and nothing is
// left in the stored settings.
TEST_F(UserDefaultsAccessorsTest, TakingTheLanguageOverrideLeavesTheDevicesListBehind) {
    struct Case {
        std::string name;
        std::optional<PropertyValue> appValue;
        std::optional<std::vector<std::string>> taken;
        bool reported;
    };
    const std::vector<Case> cases{
        {"override", PropertyValue(PropertyArray{"fr", "en"}), std::vector<std::string>{"fr", "en"}, false},
        {"empty override", PropertyValue(PropertyArray{}), std::vector<std::string>{}, false},
        {"no override", std::nullopt, std::nullopt, false},
        {"a text", PropertyValue("fr"), std::nullopt, true},
        {"a list with a number", PropertyValue(PropertyArray{"fr", 3}), std::nullopt, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.relaunch();  // device: ["en"]
        defaults().setDeviceValue("AppleLanguages", PropertyValue(PropertyArray{"de-CH", "en"}));
        if (c.appValue) defaults().set("AppleLanguages", *c.appValue);
        // The count of log lines before the call tells whether the call itself reported a problem.
        auto linesBefore = env.logLines().size();
        EXPECT_EQ(UserDefaultsAccessors::takeAppleLanguages(), c.taken);
        EXPECT_FALSE(defaults().hasApplicationValue("AppleLanguages"));
        EXPECT_EQ(defaults().stringArray("AppleLanguages"), (std::vector<std::string>{"de-CH", "en"}));
        EXPECT_EQ(env.storedSettings().count("AppleLanguages"), 0u);
        EXPECT_EQ(env.logLines().size() > linesBefore, c.reported);
    }
}

// The factor is scale over native scale, 3 / 3.5 ≈ 0.857, kept for the run. A later change of the
// native scale leaves it as it was. Only after a relaunch is it computed again, from 2 / 2 = 1.
TEST_F(UserDefaultsAccessorsTest, ZoomFactorIsComputedOnceForTheRun) {
    auto& screen = ui::Screen::main();
    screen.setScale(3);
    screen.setNativeScale(3.5);
    EXPECT_DOUBLE_EQ(DisplayZoomUtil::zoomFactor(), 3.0 / 3.5);
    screen.setNativeScale(3);
    EXPECT_DOUBLE_EQ(DisplayZoomUtil::zoomFactor(), 3.0 / 3.5);
    env.relaunch();
    screen.setScale(2);
    screen.setNativeScale(2);
    EXPECT_EQ(DisplayZoomUtil::zoomFactor(), 1.0);
}

}  // namespace
}  // namespace vantelo
