/*
 * Tests CoreUserDefaults, a settings facade over the standard UserDefaults store, from both sides.
 * Each test either drives the facade and then inspects the raw store, or plants raw values in the
 * store and reads them through the facade. This checks key names, stored encodings and the
 * fallbacks for absent or malformed values. The camera position tests also rotate ui::Screen,
 * because that value is kept in the screen's fixed coordinate space.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/CoreUserDefaults.h"
#include "vantelo/measure/LightSources.h"

namespace vantelo {
namespace {

class CoreUserDefaultsTest : public ::testing::Test {
protected:
    // The same standard store the facade reads and writes, so tests can plant values behind it or
    // check exactly how a setter encoded them.
    static foundation::UserDefaults& store() { return foundation::UserDefaults::standard(); }

    // Only the key names are kept, so a test can assert that nothing beyond the expected keys was
    // written.
    std::set<std::string> storedKeys() const {
        std::set<std::string> keys;
        for (const auto& [key, value] : env.storedSettings()) keys.insert(key);
        return keys;
    }

    // env is declared before defaults, so by C++ member order it is constructed first and
    // destroyed last, and the facade never exists without the test environment.
    test::TestEnvironment env;
    CoreUserDefaults defaults;
};

TEST_F(CoreUserDefaultsTest, FreshInstallGivesDefaultsAndStoresOnlyTheTwoWrittenBack) {
    EXPECT_EQ(defaults.activeLightSource().key, "cfl");
    EXPECT_EQ(defaults.activeLightSource().luxToPpfdFactor, 0.0169);
    EXPECT_EQ(defaults.userCalibrationFactor(), 1.0);
    EXPECT_FALSE(defaults.isUserCalibrationEnabled());
    EXPECT_TRUE(defaults.isDiffuserDetectionEnabled());
    EXPECT_EQ(defaults.dliHours(), 18.0);
    EXPECT_EQ(defaults.diffuser(), Diffuser::PAP_80);
    // With no stored camera text the getter gives no position at all rather than a default point.
    EXPECT_EQ(defaults.cameraPosition(), std::nullopt);

    // Only the two double getters store their defaults when they find nothing; the other getters
    // return defaults without writing, so exactly these two keys exist after the reads above.
    EXPECT_EQ(storedKeys(), (std::set<std::string>{"userCalibrationFactor", "currentLightingTimeHrs"}));
    EXPECT_EQ(store().doubleValue("userCalibrationFactor"), 1.0);
    EXPECT_EQ(store().doubleValue("currentLightingTimeHrs"), 18.0);
}

TEST_F(CoreUserDefaultsTest, DoubleSettingsWriteBackTheirDefaultForAbsentOrZeroOnly) {
    struct Case {
        const char* key;
        std::optional<double> stored;
        double expected;
    };
    // A stored 0.0 counts as absent and is replaced by the default and written back, while
    // negative values are returned and kept unchanged.
    const Case cases[] = {
        {"userCalibrationFactor", std::nullopt, 1.0},
        {"userCalibrationFactor", 0.0, 1.0},
        {"userCalibrationFactor", 1.25, 1.25},
        {"userCalibrationFactor", -0.5, -0.5},
        {"currentLightingTimeHrs", std::nullopt, 18.0},
        {"currentLightingTimeHrs", 0.0, 18.0},
        {"currentLightingTimeHrs", 12.25, 12.25},
        {"currentLightingTimeHrs", -3.0, -3.0},  // never validated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.stored ? std::to_string(*c.stored) : "absent"));
        // Removing first keeps a value from the previous case from leaking into an "absent" case.
        store().removeObject(c.key);
        if (c.stored) store().setDouble(c.key, *c.stored);
        // Case holds only the key, so the getter under test is chosen from it.
        const bool isFactor = std::string(c.key) == "userCalibrationFactor";
        EXPECT_EQ(isFactor ? defaults.userCalibrationFactor() : defaults.dliHours(), c.expected);
        EXPECT_EQ(store().doubleValue(c.key), c.expected);
    }
}

TEST_F(CoreUserDefaultsTest, SettersStoreUnderTheirKeysAndReadBack) {
    defaults.setActiveLightSource(LightSources::byKey("sun"));
    defaults.setUserCalibrationFactor(1.2);
    defaults.setUserCalibrationEnabled(true);
    defaults.setDiffuserDetectionEnabled(false);
    defaults.setDliHours(14.5);
    defaults.setDiffuser(Diffuser::ACCESSORY);

    EXPECT_EQ(store().string("currentLightSourceKey"), "sun");
    EXPECT_EQ(store().doubleValue("userCalibrationFactor"), 1.2);
    EXPECT_TRUE(store().boolValue("userCalibrationEnabled"));
    EXPECT_TRUE(store().boolValue("diffuserDetectionDisabled"));  // stored negated
    EXPECT_EQ(store().doubleValue("currentLightingTimeHrs"), 14.5);
    // ACCESSORY is stored as the integer 1 under this key; the diffuser test below shows 0 reading
    // as PAP_80.
    EXPECT_EQ(store().integer("eyMB8lxc31"), 1);

    // The light source is rebuilt from the stored key alone, so both factors come from the "sun"
    // entry of LightSources.
    const LightSource sun = defaults.activeLightSource();
    EXPECT_EQ(sun.key, "sun");
    EXPECT_EQ(sun.luxToPpfdFactor, 0.0196);
    EXPECT_EQ(sun.luxToPpfdFactorAccessory, 0.018);
    EXPECT_EQ(defaults.userCalibrationFactor(), 1.2);
    EXPECT_TRUE(defaults.isUserCalibrationEnabled());
    EXPECT_FALSE(defaults.isDiffuserDetectionEnabled());
    EXPECT_EQ(defaults.dliHours(), 14.5);
    EXPECT_EQ(defaults.diffuser(), Diffuser::ACCESSORY);

    // Re-enabling stores false under the negated key, so the enabled state is always the inverse
    // of the stored flag.
    defaults.setDiffuserDetectionEnabled(true);
    EXPECT_FALSE(store().boolValue("diffuserDetectionDisabled"));
    EXPECT_TRUE(defaults.isDiffuserDetectionEnabled());
}

TEST_F(CoreUserDefaultsTest, StoredLightSourceKeysNoEntryHasReadAsCfl) {
    // The key lookup is exact: empty text, different case, an unknown name and a trailing space
    // all fall back to cfl. For cfl, the accessory factor equals its plain factor, 0.0169.
    for (const char* key : {"", "SUN", "halogen", "led_fs "}) {
        SCOPED_TRACE(key);
        store().setString("currentLightSourceKey", key);
        EXPECT_EQ(defaults.activeLightSource().key, "cfl");
        EXPECT_EQ(defaults.activeLightSource().luxToPpfdFactorAccessory, 0.0169);
    }
}

TEST_F(CoreUserDefaultsTest, DiffuserIntegersOtherThanZeroAndOneReadAsAbsent) {
    struct Case {
        std::optional<std::int64_t> stored;
        Diffuser expected;
    };
    // Only 0 and 1 name a diffuser. 4294967297 is 2^32 + 1, whose low 32 bits are 1, so it would
    // read as ACCESSORY if the stored integer were narrowed to 32 bits; expecting PAP_80 shows the
    // full value is compared.
    const Case cases[] = {
        {std::nullopt, Diffuser::PAP_80}, {0, Diffuser::PAP_80},  {1, Diffuser::ACCESSORY},
        {2, Diffuser::PAP_80},            {-1, Diffuser::PAP_80}, {4294967297, Diffuser::PAP_80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        store().removeObject("eyMB8lxc31");
        if (c.stored) store().setInteger("eyMB8lxc31", *c.stored);
        EXPECT_EQ(defaults.diffuser(), c.expected);
    }
}

// The text is each coordinate in shortest round-trip form joined by '|'. A whole number keeps ".0"
// (120 gives "120.0") and a small one takes exponent form (1e-5 gives "1e-05"), and reading it
// back yields exactly equal doubles.
TEST_F(CoreUserDefaultsTest, CameraPositionIsStoredAsShortestTextAndReadsBack) {
    defaults.setCameraPosition({187.5, 120});
    EXPECT_EQ(store().string("4Ewybkb6Ha"), "187.5|120.0");
    EXPECT_EQ(defaults.cameraPosition(), (ui::Point{187.5, 120}));

    defaults.setCameraPosition({0.1, 1e-5});
    EXPECT_EQ(store().string("4Ewybkb6Ha"), "0.1|1e-05");
    EXPECT_EQ(defaults.cameraPosition(), (ui::Point{0.1, 1e-5}));
}

// The setter converts from the current interface space into the fixed space before storing, and
// the getter converts back, so one stored text serves every orientation.
TEST_F(CoreUserDefaultsTest, CameraPositionIsKeptInTheFixedSpaceAcrossRotation) {
    auto& screen = ui::Screen::main();
    const ui::Point portraitPoint{100.25, 300};
    defaults.setCameraPosition(portraitPoint);
    const auto portraitText = store().string("4Ewybkb6Ha");

    for (auto orientation : {ui::InterfaceOrientation::landscapeLeft, ui::InterfaceOrientation::landscapeRight,
                             ui::InterfaceOrientation::portraitUpsideDown}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        screen.setOrientation(orientation);
        // The same physical spot, seen in the rotated interface.
        const ui::Point rotated = screen.coordinateSpace().convertFrom(portraitPoint, screen.fixedCoordinateSpace());
        // Each orientation must actually move the point; otherwise the checks below would pass
        // without any conversion taking place.
        EXPECT_NE(rotated, portraitPoint);
        EXPECT_EQ(defaults.cameraPosition(), rotated);

        defaults.setCameraPosition(rotated);
        // Storing the rotated point gives the same text as the portrait one, so the conversion
        // round-trips exactly for these values.
        EXPECT_EQ(store().string("4Ewybkb6Ha"), portraitText);
        // Returning to portrait each pass makes every iteration start from the same interface
        // space.
        screen.setOrientation(ui::InterfaceOrientation::portrait);
        EXPECT_EQ(defaults.cameraPosition(), portraitPoint);
    }
}

TEST_F(CoreUserDefaultsTest, CameraPositionTextsWithoutTwoNumbersReadAsNoPosition) {
    struct Case {
        const char* text;
        std::optional<ui::Point> expected;
    };
    // A position needs at least two '|'-separated parts that each parse fully as a finite number,
    // and exponent forms count. Leading spaces, trailing units, a comma decimal, nan and inf all
    // yield no position.
    const Case cases[] = {
        {"12|34|56", ui::Point{12, 34}},  // further parts are ignored
        {"12|34|", ui::Point{12, 34}},
        {"-1.5|2e2", ui::Point{-1.5, 200}},
        {"", std::nullopt},
        {"12", std::nullopt},
        {"|", std::nullopt},
        {"12|", std::nullopt},
        {"|34", std::nullopt},
        {"a|b", std::nullopt},
        {"12|34px", std::nullopt},
        {" 12|34", std::nullopt},
        {"12,5|34", std::nullopt},
        {"nan|34", std::nullopt},
        {"12|inf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        store().setString("4Ewybkb6Ha", c.text);
        EXPECT_EQ(defaults.cameraPosition(), c.expected);
    }
}

// Every getter reads the store on each call, so a write made behind the facade shows up on the
// very next read.
TEST_F(CoreUserDefaultsTest, NothingIsCachedBetweenCalls) {
    EXPECT_EQ(defaults.activeLightSource().key, "cfl");
    store().setString("currentLightSourceKey", "hps");
    EXPECT_EQ(defaults.activeLightSource().key, "hps");
    store().setBool("userCalibrationEnabled", true);
    EXPECT_TRUE(defaults.isUserCalibrationEnabled());
}

}  // namespace
}  // namespace vantelo
