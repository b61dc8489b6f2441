/*
 * Tests the device calibration pieces: interpolation over a table's (x, value) points, the
 * measured contents of each DeviceCalibrations table, and the mapping from a catalogue model's
 * display name to a table id. They also test readDeviceCalibration on the shared
 * DeviceCalibrationService. That method takes the current model from deviceService when set, else
 * from the catalogue's current model, and maps it to a table. With no table it falls back to the
 * iPhone14 table, writes a crash-reporter line and sends an analytics error. Tests inject a
 * recording analytics double or a FixedDeviceService through the service's public fields.
 */
#include <gtest/gtest.h>

#include "tests/support/RecordingAnalytics.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/CrashReporter.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/SharedInstance.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/DeviceCalibrationMapping.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"

namespace vantelo {
namespace {

using Points = std::vector<std::pair<double, double>>;

using test::RecordingAnalytics;

// A stub whose currentDevice returns the model given at construction on every call, used to show
// which device source the service consults.
class FixedDeviceService : public DeviceServiceI {
public:
    explicit FixedDeviceService(device::Model model) : model_(std::move(model)) {}
    device::Model currentDevice() override { return model_; }

private:
    device::Model model_;
};

// A missing name records a non-fatal failure but still returns an unrecognised model carrying that
// name, so the remaining checks run and that model maps to no table.
device::Model known(const std::string& displayName) {
    auto model = device::ModelCatalogue::shared().byDisplayName(displayName);
    EXPECT_TRUE(model.has_value()) << "the catalogue does not know \"" << displayName << "\"";
    return model.value_or(device::ModelCatalogue::unrecognised(displayName));
}

class DeviceCalibrationServiceTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
};

// Returns a reference into the table that forId returns; Case stores a const reference, so it
// depends on that table outliving the loop.
const Points& iPhone14Points() { return DeviceCalibrations::forId(DeviceCalibrationId::iPhone14).L_array; }

TEST_F(DeviceCalibrationServiceTest, InterpolateClampsAtBothEndsAndSkipsZeroWidthSegments) {
    const auto& iPhone5s = DeviceCalibrations::forId(DeviceCalibrationId::iPhone5s).L_array;
    const auto& iPhoneSE = DeviceCalibrations::forId(DeviceCalibrationId::iPhoneSE).L_array;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        const Points& points;
        double x;
        double expected;
    };
    // Declared before cases because each Case binds a reference to its points.
    const Points none;
    const Points single{{3, 7}};
    // Outside the table's range the result clamps: below the first x gives the first value, above
    // the last gives the last value, and the infinities follow suit. One point gives its own value
    // and an empty table gives 1. For 0.31, which is 0.047 of the 0.094 span from 0.263 to 0.357,
    // the result is halfway between 0.5128… and 0.7692…, which is 0.6410….
    const Case cases[] = {
        {"no points", none, 5, 1},
        {"one point, far below", single, -100, 7},
        {"one point, far above", single, 100, 7},
        {"below the first point", iPhone14Points(), 0.1, 0.5128205128205128},
        {"inside the first segment", iPhone14Points(), 0.31, 0.641025641025641},
        {"on an inner point", iPhone14Points(), 0.357, 0.7692307692307693},
        {"on the last point", iPhone14Points(), 500, 0.7037297677691766},
        {"beyond the last point", iPhone14Points(), 1000, 0.7037297677691766},
        {"infinite", iPhone14Points(), inf, 0.7037297677691766},
        {"minus infinite", iPhone14Points(), -inf, 0.5128205128205128},
        {"NaN gives the last value", iPhone14Points(), nan, 0.7037297677691766},
        {"on a duplicated point", iPhone5s, 1809, 1.02},
        // Worked by hand on the segment (1809, 1.02)–(2979, 1.014): 1.02 − 191 × 0.006 / 1170.
        {"after a duplicated point", iPhone5s, 2000, 1.0190205128205128},
        {"on a duplicated flat point", iPhoneSE, 745, 1.08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double result = DeviceCalibrationService::interpolate(c.points, c.x);
        // A zero-width segment from a duplicated x, or a NaN input, could produce 0/0; the
        // finiteness check catches that before the value comparison.
        EXPECT_TRUE(std::isfinite(result));
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(DeviceCalibrationServiceTest, TablesHoldTheMeasuredValues) {
    struct Case {
        DeviceCalibrationId id;
        double M;
        double dark;
        std::size_t points;
        std::pair<double, double> first;
        std::pair<double, double> last;
    };
    const Case cases[] = {
        {DeviceCalibrationId::iPhone5s, 1, 0.0006, 4, {53, 1.04}, {2979, 1.014}},
        {DeviceCalibrationId::iPhoneSE, 1, 0.0006509862652948924, 5, {38, 1.1}, {2979, 1.046}},
        {DeviceCalibrationId::iPhone6, 1, 0.0007555218477718333, 5, {44, 1.036}, {2979, 0.72}},
        {DeviceCalibrationId::iPhone6s, 1, 0.00075552472985896, 5, {44, 0.758}, {2979, 0.522}},
        {DeviceCalibrationId::iPhone7, 1.16, 0.0023766050034662407, 12, {0, 0.49504950495049505},
         {10000, 0.6578947368421053}},
        {DeviceCalibrationId::iPhoneX, 0.8067873239, 0.002470066137601869, 26, {0, 2.0242914979757085},
         {2580, 0.9913357257568849}},
        {DeviceCalibrationId::iPhoneXS, 1, 0.00038059409695023023, 6, {111, 0.96}, {3191, 0.68}},
        {DeviceCalibrationId::iPhone11, 1.4805, 0.00007446994609028596, 13, {0.255, 0.5050505050505051},
         {2260, 0.6993006993006993}},
        {DeviceCalibrationId::iPhone14, 1.3171, 0.0001277504483827835, 8, {0.263, 0.5128205128205128},
         {500, 0.7037297677691766}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(caseName(c.id)));
        const DeviceCalibration& table = DeviceCalibrations::forId(c.id);
        EXPECT_EQ(table.M, c.M);
        EXPECT_EQ(table.I_raw_dark, c.dark);
        // ASSERT rather than EXPECT, so front(), back() and the index loop never run on a table of
        // the wrong length; it ends the whole test, not just this case.
        ASSERT_EQ(table.L_array.size(), c.points);
        EXPECT_EQ(table.L_array.front(), c.first);
        EXPECT_EQ(table.L_array.back(), c.last);
        // Non-strict order is required because some tables repeat an x, which is the zero-width
        // case interpolate skips.
        for (std::size_t k = 1; k < table.L_array.size(); ++k) {
            EXPECT_LE(table.L_array[k - 1].first, table.L_array[k].first) << "point " << k;
        }
    }
    // Two inner points, to catch a slip in the longest table.
    const auto& x = DeviceCalibrations::forId(DeviceCalibrationId::iPhoneX).L_array;
    EXPECT_EQ(x[9], (std::pair<double, double>{0.277, 0.728862973760933}));
    EXPECT_EQ(x[16], (std::pair<double, double>{105, 1.4044943820224718}));
}

TEST_F(DeviceCalibrationServiceTest, MappingGoesByTheCatalogueDisplayName) {
    struct Case {
        device::Model model;
        std::optional<DeviceCalibrationId> expected;
    };
    // A copy of the catalogue model with its small-capital ʀ replaced by an ASCII R; expecting no
    // table shows the mapping matches the exact display-name text.
    device::Model asciiXr = known("iPhone Xʀ");
    asciiXr.displayName = "iPhone XR";
    // Tables are shared across models, and iPads and later models map onto iPhone tables by name.
    // Simulators and unrecognised identifiers get no table.
    const Case cases[] = {
        {known("iPhone 15 Pro"), DeviceCalibrationId::iPhone14},
        {known("iPad Pro (13-inch) (M4)"), DeviceCalibrationId::iPhone14},
        {known("iPad Pro (12.9-inch) (2nd generation)"), DeviceCalibrationId::iPhone7},
        {known("iPad Pro (12.9-inch)"), DeviceCalibrationId::iPhone6},
        {known("iPhone SE (2nd generation)"), DeviceCalibrationId::iPhoneX},
        {known("iPhone SE"), DeviceCalibrationId::iPhoneSE},
        {known("iPhone Xʀ"), DeviceCalibrationId::iPhoneXS},
        {known("iPhone 13 mini"), DeviceCalibrationId::iPhone11},
        {known("iPhone 6s Plus"), DeviceCalibrationId::iPhone6s},
        {known("iPad Mini 3"), DeviceCalibrationId::iPhone5s},
        {asciiXr, std::nullopt},
        {known("iPad Mini"), std::nullopt},
        {known("iPhone 5c"), std::nullopt},
        {known("HomePod"), std::nullopt},
        {device::ModelCatalogue::simulator(known("iPhone 14")), std::nullopt},
        {device::ModelCatalogue::unrecognised("iPhone99,1"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model.description());
        EXPECT_EQ(DeviceCalibrationMapping::calibrationId(c.model), c.expected);
    }
}

// A row lost or moved in the mapping sends a whole model to the wrong table without any error;
// counting per table over every model the catalogue knows catches that without a second copy.
TEST_F(DeviceCalibrationServiceTest, EveryCalibratedModelOfTheCatalogueIsCountedPerTable) {
    std::map<DeviceCalibrationId, int> counts;
    for (const device::Model& model : device::ModelCatalogue::shared().all()) {
        // Models without a table are skipped, so the counts cover mapped models only: 73 in all
        // across the nine tables.
        if (const auto id = DeviceCalibrationMapping::calibrationId(model)) ++counts[*id];
    }
    const std::map<DeviceCalibrationId, int> expected{
        {DeviceCalibrationId::iPhone5s, 8}, {DeviceCalibrationId::iPhoneSE, 1},  {DeviceCalibrationId::iPhone6, 7},
        {DeviceCalibrationId::iPhone6s, 3}, {DeviceCalibrationId::iPhone7, 6},   {DeviceCalibrationId::iPhoneX, 5},
        {DeviceCalibrationId::iPhoneXS, 16}, {DeviceCalibrationId::iPhone11, 11}, {DeviceCalibrationId::iPhone14, 16},
    };
    EXPECT_EQ(counts, expected);
}

TEST_F(DeviceCalibrationServiceTest, KnownModelReadsItsTableWithoutReport) {
    auto& service = DeviceCalibrationService::shared();
    auto analytics = std::make_shared<RecordingAnalytics>();
    // The service is a shared instance, so replacing its analytics field affects every later read
    // until the instances are reset.
    service.analyticsService = analytics;
    device::ModelCatalogue::shared().setCurrent(known("iPhone 7 Plus"));

    EXPECT_EQ(service.readDeviceCalibration(), DeviceCalibrations::forId(DeviceCalibrationId::iPhone7));
    EXPECT_TRUE(env.logged("Read device calibration for iPhone7"));
    EXPECT_TRUE(analytics::CrashReporter::shared().lines().empty());
    EXPECT_TRUE(analytics->errors.empty());
    // Reading returns the table but leaves the deviceCalibration field empty.
    EXPECT_FALSE(service.deviceCalibration.has_value()) << "reading stores nothing";
}

TEST_F(DeviceCalibrationServiceTest, ModelWithoutTableFallsBackToNewestAndReports) {
    struct Case {
        device::Model model;
        std::string line;
    };
    const Case cases[] = {
        {device::ModelCatalogue::unrecognised("iPhone99,1"), "No calibration for device iPhone99,1"},
        {device::ModelCatalogue::simulator(known("iPhone 14")), "No calibration for device Simulator (iPhone 14)"},
        {known("iPad Mini"), "No calibration for device iPad Mini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from fresh shared instances; the check below expects exactly one
        // crash-reporter line, so lines from earlier cases must not remain.
        foundation::SharedInstances::resetAll();
        auto& service = DeviceCalibrationService::shared();
        auto analytics = std::make_shared<RecordingAnalytics>();
        service.analyticsService = analytics;
        device::ModelCatalogue::shared().setCurrent(c.model);

        EXPECT_EQ(service.readDeviceCalibration(), DeviceCalibrations::forId(DeviceCalibrationId::iPhone14));
        // The line is "No calibration for device " followed by the model's description, for
        // example "Simulator (iPhone 14)" for a simulator.
        EXPECT_EQ(analytics::CrashReporter::shared().lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(analytics->errors, std::vector<CoreErrorCode>{CoreErrorCode::noDefaultCalibration});
        // The fallback sends exactly one error code and no info events.
        EXPECT_TRUE(analytics->infos.empty());
    }
}

TEST_F(DeviceCalibrationServiceTest, WithoutAnalyticsTheFallbackStillMeasures) {
    device::ModelCatalogue::shared().setCurrent(device::ModelCatalogue::unrecognised("x86_64"));
    auto& service = DeviceCalibrationService::shared();
    // A fresh shared service has no analytics, so this checks that the fallback still returns a
    // table and writes its crash line without one.
    ASSERT_EQ(service.analyticsService, nullptr);
    EXPECT_EQ(service.readDeviceCalibration(), DeviceCalibrations::forId(DeviceCalibrationId::iPhone14));
    EXPECT_EQ(analytics::CrashReporter::shared().lines(),
              std::vector<std::string>{"No calibration for device x86_64"});
}

TEST_F(DeviceCalibrationServiceTest, DeviceServiceTakesPrecedenceOverTheCatalogue) {
    device::ModelCatalogue::shared().setCurrent(known("iPhone 14 Pro"));
    auto& service = DeviceCalibrationService::shared();
    service.deviceService = std::make_shared<FixedDeviceService>(known("iPhone Xs Max"));
    // The catalogue's model maps to the iPhone14 table, but the result is the iPhoneXS table of
    // the injected service's model, so deviceService is consulted first.
    EXPECT_EQ(service.readDeviceCalibration(), DeviceCalibrations::forId(DeviceCalibrationId::iPhoneXS));
}

TEST_F(DeviceCalibrationServiceTest, ChangedDevicesByVersionListsKnownCalibratedModels) {
    const auto& changed = DeviceCalibrationService::changedDevicesByVersion();
    std::vector<int> versions;
    for (const auto& [version, models] : changed) versions.push_back(version);
    // Versions come back in ascending order; versions 1 and 7 have no entry.
    EXPECT_EQ(versions, (std::vector<int>{2, 3, 4, 5, 6, 8}));
    EXPECT_FALSE(changed.contains(1));
    EXPECT_FALSE(changed.contains(7));

    // 58 model names in all across the six versions.
    const std::pair<int, std::size_t> sizes[] = {{2, 21}, {3, 14}, {4, 4}, {5, 7}, {6, 8}, {8, 4}};
    for (const auto& [version, size] : sizes) EXPECT_EQ(changed.at(version).size(), size) << version;
    EXPECT_EQ(changed.at(8), (std::vector<std::string>{"iPhone 14", "iPhone 14 Plus", "iPhone 14 Pro", "iPhone 14 Pro Max"}));

    // Every listed model is one the catalogue knows and one with a calibration table.
    for (const auto& [version, models] : changed) {
        for (const auto& name : models) {
            SCOPED_TRACE(name);
            // known() also fails for any listed name missing from the catalogue, so a mistyped
            // name is caught twice.
            EXPECT_TRUE(DeviceCalibrationMapping::calibrationId(known(name)).has_value());
        }
    }
}

}  // namespace
}  // namespace vantelo
