/*
 * Checks the measurement enumerations: raw integers to and from cases, case names, use as
 * unordered_map keys, localised display texts, and the core error codes' message and recorded
 * code. Each test runs with a TestEnvironment built first. Display-text checks compare against
 * foundation::localized of the same key rather than literal strings, so they do not depend on the
 * translated wording.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <unordered_map>

#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/DeviceCalibrationId.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/measure/MeasurementType.h"
#include "vantelo/support/CoreErrorCode.h"
#include "vantelo/support/IlluminanceUnit.h"

namespace vantelo {
namespace {

class EnumerationsTest : public ::testing::Test {
protected:
    // Constructed before each test body runs; no test touches it directly, so only its setup
    // matters.
    test::TestEnvironment env;
};

TEST_F(EnumerationsTest, RawValuesNameExactlyTheirCases) {
    // One row per raw integer; an empty optional means that enumeration has no case for the
    // integer, so its FromRaw must return nullopt.
    struct Case {
        int raw;
        std::optional<MeasurementType> measurement;
        std::optional<IlluminanceUnit> unit;
        std::optional<Diffuser> diffuser;
    };
    // The rows run from -1 to 4, so the values just outside every enumeration's range are checked
    // too: e.g. raw 2 gives ILLUMINANCE but no unit or diffuser, which stop at 1.
    const Case cases[] = {
        {-1, std::nullopt, std::nullopt, std::nullopt},
        {0, MeasurementType::PPFD, IlluminanceUnit::FC, Diffuser::PAP_80},
        {1, MeasurementType::DLI, IlluminanceUnit::LUX, Diffuser::ACCESSORY},
        {2, MeasurementType::ILLUMINANCE, std::nullopt, std::nullopt},
        {3, MeasurementType::CCT, std::nullopt, std::nullopt},
        {4, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Labels any failure with the raw value, since every row goes through the same assertions.
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(measurementTypeFromRaw(c.raw), c.measurement);
        EXPECT_EQ(illuminanceUnitFromRaw(c.raw), c.unit);
        EXPECT_EQ(diffuserFromRaw(c.raw), c.diffuser);
        // The reverse direction is checked only for rows that name a case, so rawValue of a case
        // must give back the integer it was parsed from, making FromRaw and rawValue inverses.
        if (c.measurement) {
            EXPECT_EQ(rawValue(*c.measurement), c.raw);
        }
        if (c.unit) {
            EXPECT_EQ(rawValue(*c.unit), c.raw);
        }
        if (c.diffuser) {
            EXPECT_EQ(rawValue(*c.diffuser), c.raw);
        }
    }
}

// caseName must return the case's identifier spelled exactly as written, letter case included.
TEST_F(EnumerationsTest, CaseNames) {
    EXPECT_EQ(caseName(Diffuser::PAP_80), "PAP_80");
    EXPECT_EQ(caseName(Diffuser::ACCESSORY), "ACCESSORY");
    EXPECT_EQ(caseName(MeasurementType::PPFD), "PPFD");
    EXPECT_EQ(caseName(MeasurementType::DLI), "DLI");
    EXPECT_EQ(caseName(MeasurementType::ILLUMINANCE), "ILLUMINANCE");
    EXPECT_EQ(caseName(MeasurementType::CCT), "CCT");
    // Each calibration id must name itself verbatim; the nine ids are listed again as map keys in
    // the next test.
    const std::pair<DeviceCalibrationId, const char*> calibrations[] = {
        {DeviceCalibrationId::iPhone5s, "iPhone5s"}, {DeviceCalibrationId::iPhoneSE, "iPhoneSE"},
        {DeviceCalibrationId::iPhone6, "iPhone6"},   {DeviceCalibrationId::iPhone6s, "iPhone6s"},
        {DeviceCalibrationId::iPhone7, "iPhone7"},   {DeviceCalibrationId::iPhoneX, "iPhoneX"},
        {DeviceCalibrationId::iPhoneXS, "iPhoneXS"}, {DeviceCalibrationId::iPhone11, "iPhone11"},
        {DeviceCalibrationId::iPhone14, "iPhone14"},
    };
    for (const auto& [id, name] : calibrations) EXPECT_EQ(caseName(id), name);
}

// Every case is its own key: each map holds all cases of its enumeration, and each finds the
// value it was stored with.
TEST_F(EnumerationsTest, UsableAsHashKeys) {
    const std::unordered_map<Diffuser, std::string> diffusers{
        {Diffuser::PAP_80, "generic.diffuser.paper"},
        {Diffuser::ACCESSORY, "generic.diffuser.accessory"},
    };
    const std::unordered_map<MeasurementType, std::string> pages{
        {MeasurementType::PPFD, "PPFD"},
        {MeasurementType::DLI, "DLI"},
        {MeasurementType::ILLUMINANCE, "ILLUMINANCE"},
        {MeasurementType::CCT, "CCT"},
    };
    const std::unordered_map<IlluminanceUnit, std::string> units{
        {IlluminanceUnit::FC, "generic.foot_candle.full_text"},
        {IlluminanceUnit::LUX, "generic.lux.full_text"},
    };
    const std::unordered_map<DeviceCalibrationId, std::string> ids{
        {DeviceCalibrationId::iPhone5s, "iPhone5s"}, {DeviceCalibrationId::iPhoneSE, "iPhoneSE"},
        {DeviceCalibrationId::iPhone6, "iPhone6"},   {DeviceCalibrationId::iPhone6s, "iPhone6s"},
        {DeviceCalibrationId::iPhone7, "iPhone7"},   {DeviceCalibrationId::iPhoneX, "iPhoneX"},
        {DeviceCalibrationId::iPhoneXS, "iPhoneXS"}, {DeviceCalibrationId::iPhone11, "iPhone11"},
        {DeviceCalibrationId::iPhone14, "iPhone14"},
    };
    // Sizes are asserted before any lookup: a hash or equality that merged two cases would shrink
    // a map, e.g. pages would hold 3 instead of 4, and the loops below would then check fewer
    // entries without failing.
    ASSERT_EQ(diffusers.size(), 2u);
    ASSERT_EQ(pages.size(), 4u);
    ASSERT_EQ(units.size(), 2u);
    ASSERT_EQ(ids.size(), 9u);
    // The diffuser and unit values are localisation keys, so each case's display text must equal
    // the translation of the key stored with it.
    for (const auto& [diffuser, key] : diffusers) EXPECT_EQ(localizedName(diffuser), foundation::localized(key));
    for (const auto& [page, name] : pages) EXPECT_EQ(caseName(page), name);
    for (const auto& [unit, key] : units) EXPECT_EQ(fullText(unit), foundation::localized(key));
    for (const auto& [id, name] : ids) EXPECT_EQ(caseName(id), name);
    // at() throws std::out_of_range for a missing key, which fails the test, so these also prove
    // the lookup finds each case.
    EXPECT_EQ(diffusers.at(Diffuser::ACCESSORY), "generic.diffuser.accessory");
    EXPECT_EQ(pages.at(MeasurementType::CCT), "CCT");
    EXPECT_EQ(units.at(IlluminanceUnit::LUX), "generic.lux.full_text");
    EXPECT_EQ(ids.at(DeviceCalibrationId::iPhone14), "iPhone14");
}

TEST_F(EnumerationsTest, DisplayTextsComeFromTheirLocalisationKeys) {
    // Diffuser names come from the generic.diffuser keys, one per case.
    EXPECT_EQ(localizedName(Diffuser::PAP_80), foundation::localized("generic.diffuser.paper"));
    EXPECT_EQ(localizedName(Diffuser::ACCESSORY), foundation::localized("generic.diffuser.accessory"));
    // Lux has no short key: both texts are the full one.
    EXPECT_EQ(shortText(IlluminanceUnit::LUX), foundation::localized("generic.lux.full_text"));
    EXPECT_EQ(fullText(IlluminanceUnit::LUX), foundation::localized("generic.lux.full_text"));
    // Foot-candles, unlike lux, have separate short and full keys.
    EXPECT_EQ(shortText(IlluminanceUnit::FC), foundation::localized("generic.foot_candle.short_text"));
    EXPECT_EQ(fullText(IlluminanceUnit::FC), foundation::localized("generic.foot_candle.full_text"));
}

TEST_F(EnumerationsTest, CoreErrorCodesCarryMessageAndRecordedCode) {
    // Each code carries a raw ordinal, a fixed English message and a recorded code on a numbering
    // of its own, all checked together.
    struct Case {
        CoreErrorCode code;
        int raw;
        const char* message;
        int recorded;
    };
    // Raw values are consecutive from 0, but recorded codes are not derived from them: e.g. raw 4
    // records 2000, not 1400.
    const Case cases[] = {
        {CoreErrorCode::userDeniedCameraAccess, 0, "user denied cam access", 1000},
        {CoreErrorCode::manualCameraSettingError, 1, "manual camera setting error", 1100},
        {CoreErrorCode::noCameraFound, 2, "no camera found", 1200},
        {CoreErrorCode::sessionPresetNotSupported, 3, "this device doesn't support vga640x480 session preset", 1300},
        {CoreErrorCode::noDefaultCalibration, 4, "no default calibration found for this device", 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.code), c.raw);
        EXPECT_EQ(message(c.code), c.message);
        EXPECT_EQ(recordedCode(c.code), c.recorded);
    }
}

}  // namespace
}  // namespace vantelo
