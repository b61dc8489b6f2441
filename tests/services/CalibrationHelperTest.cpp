#include "vantelo/services/CalibrationHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/CalibrationType.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class CalibrationHelperTest : public ::testing::Test {
protected:
    CalibrationHelperTest() {
        foundation::setWallClock([] { return foundation::Date{1'700'000'000}; });
        changes = center().addObserver(NotificationName::userCalibrationChanged,
                                       [this](const foundation::Notification&) { ++changeCount; });
    }
    ~CalibrationHelperTest() override { foundation::setWallClock(nullptr); }

    static foundation::NotificationCenter& center() { return foundation::NotificationCenter::defaultCenter(); }
    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }
    static CalibrationHelper& helper() { return CalibrationHelper::shared(); }
    static Core& core() { return Core::shared(); }

    void setModel(const std::string& displayName) {
        auto model = device::ModelCatalogue::shared().byDisplayName(displayName);
        ASSERT_TRUE(model) << displayName;
        device::ModelCatalogue::shared().setCurrent(*model);
    }

    void storeUserCalibration(double factor, bool enabled = true) {
        core().setUserCalibrationFactor(factor);
        core().setUserCalibrationEnabled(enabled);
    }

    // A key window whose root controller alerts are shown on.
    std::shared_ptr<ui::ViewController> showWindow() {
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        env.drain();
        return root;
    }

    std::shared_ptr<ui::AlertController> presentedAlert() const {
        return root ? std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController()) : nullptr;
    }

    bool tracked(const std::string& event) const {
        for (const auto& line : env.logLines()) {
            if (line.find("-> EVENT: " + event) != std::string::npos) return true;
        }
        return false;
    }

    test::TestEnvironment env;
    foundation::Observation changes;
    int changeCount = 0;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

struct ApplyCase {
    double measured;
    double reference;
    bool force;
    CalibrationResult result;
    double factor;  // stored when applied
};

TEST_F(CalibrationHelperTest, ApplyRefusesOutsideTheOpenIntervalAndInvalidValuesWithoutChangingAnything) {
    const std::vector<ApplyCase> cases{
        {100, 30, false, CalibrationResult::OUT_OF_RANGE, 0},     // 0.3 itself is refused
        {100, 300, false, CalibrationResult::OUT_OF_RANGE, 0},    // and so is 3.0
        {100, 29, false, CalibrationResult::OUT_OF_RANGE, 0},
        {100, 299, false, CalibrationResult::APPLIED, 2.99},
        {100, 31, false, CalibrationResult::APPLIED, 0.31},
        {100, 1000, true, CalibrationResult::APPLIED, 10.0},     // force takes any finite factor
        {NaN, 100, false, CalibrationResult::INVALID_VALUES, 0},  // no reading yet
        {0, 100, false, CalibrationResult::INVALID_VALUES, 0},
        {100, 0, true, CalibrationResult::INVALID_VALUES, 0},
        {100, -5, true, CalibrationResult::INVALID_VALUES, 0},
        {100, NaN, true, CalibrationResult::INVALID_VALUES, 0},
        {-100, -100, false, CalibrationResult::INVALID_VALUES, 0},
        // A reference with no whole number to store, or a factor that would zero or blow up
        // every reading, is refused even when forced.
        {100, inf, true, CalibrationResult::INVALID_VALUES, 0},
        {100, 1e300, true, CalibrationResult::INVALID_VALUES, 0},
        {100, 9223372036854775808.0, true, CalibrationResult::INVALID_VALUES, 0},
        {1e-300, 1e10, true, CalibrationResult::INVALID_VALUES, 0},
        {inf, 100, true, CalibrationResult::INVALID_VALUES, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measured << " against " << c.reference << (c.force ? " forced" : ""));
        storeUserCalibration(1.5);
        defaults().setInteger(keys::deviceCalibrationVersion, 4);
        defaults().setString(keys::lastCalibrationValue, "before");
        changeCount = 0;

        EXPECT_EQ(helper().applyUserCalibration(CalibrationUnit::ILLUMINANCE, c.force, c.measured, c.reference),
                  c.result);

        if (c.result == CalibrationResult::APPLIED) {
            EXPECT_DOUBLE_EQ(core().userCalibrationFactor(), c.factor);
            EXPECT_DOUBLE_EQ(defaults().doubleValue(keys::userCalibrationFactor), c.factor);
            EXPECT_EQ(defaults().integer(keys::deviceCalibrationVersion), 9);
            EXPECT_EQ(changeCount, 1);
        } else {
            EXPECT_EQ(core().userCalibrationFactor(), 1.5);
            EXPECT_EQ(defaults().doubleValue(keys::userCalibrationFactor), 1.5);
            EXPECT_EQ(defaults().integer(keys::deviceCalibrationVersion), 4);
            EXPECT_EQ(defaults().string(keys::lastCalibrationValue), "before");
            EXPECT_EQ(changeCount, 0);
        }
        EXPECT_TRUE(core().isUserCalibrationEnabled());
    }
}

TEST_F(CalibrationHelperTest, ApplyStoresHistoryWithTheWholeNumberReferenceAndTheUnitText) {
    struct Case {
        CalibrationUnit unit;
        std::optional<IlluminanceUnit> settingsUnit;
        double measured;
        double reference;
        std::string text;
    };
    const std::vector<Case> cases{
        {CalibrationUnit::PPFD, IlluminanceUnit::FC, 200, 350.7,
         "350 " + foundation::localized("generic.ppfd.unit")},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::FC, 150, 299.99,
         "299 " + foundation::localized("generic.foot_candle.short_text")},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::LUX, 400, 500,
         "500 " + foundation::localized("generic.lux.full_text")},
        {CalibrationUnit::ILLUMINANCE, std::nullopt, 400, 500.5,
         "500 " + foundation::localized("generic.lux.full_text")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.settingsUnit) {
            defaults().setInteger(keys::illuminanceUnit, rawValue(*c.settingsUnit));
        } else {
            defaults().removeObject(keys::illuminanceUnit);
        }
        changeCount = 0;
        ASSERT_EQ(helper().applyUserCalibration(c.unit, false, c.measured, c.reference), CalibrationResult::APPLIED);
        EXPECT_EQ(defaults().string(keys::lastCalibrationValue), c.text);
        EXPECT_EQ(defaults().date(keys::lastCalibrationDate), foundation::Date{1'700'000'000});
        EXPECT_EQ(defaults().integer(keys::deviceCalibrationVersion), 9);
        EXPECT_DOUBLE_EQ(core().userCalibrationFactor(), c.reference / c.measured);
        EXPECT_TRUE(defaults().boolValue(keys::userCalibrationEnabled));
        EXPECT_EQ(changeCount, 1);
    }
    EXPECT_TRUE(tracked("Calibration performed | PARAMS: [\"calibrationFactor\": 1.25]")) << "the factor as a number";
}

TEST_F(CalibrationHelperTest, UncalibratedReadingTakesTheActiveFactorOutOfTheSettingsUnit) {
    core().lux = 600;
    core().fc = 55.74;
    core().ppfd = 12;
    struct Case {
        CalibrationUnit unit;
        IlluminanceUnit settingsUnit;
        bool enabled;
        double value;
        double factor;
    };
    const std::vector<Case> cases{
        {CalibrationUnit::PPFD, IlluminanceUnit::LUX, true, 10, 1.2},
        {CalibrationUnit::PPFD, IlluminanceUnit::LUX, false, 12, 1.0},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::LUX, true, 500, 1.2},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::LUX, false, 600, 1.0},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::FC, true, 46.45, 1.2},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::FC, false, 55.74, 1.0},
    };
    for (const auto& c : cases) {
        storeUserCalibration(1.2, c.enabled);
        defaults().setInteger(keys::illuminanceUnit, rawValue(c.settingsUnit));
        const auto [value, factor] = helper().uncalibratedReading(c.unit);
        EXPECT_NEAR(value, c.value, 1e-9);
        EXPECT_EQ(factor, c.factor);
    }
    core().fc = NaN;  // no reading yet, in the unit of the last case
    EXPECT_TRUE(std::isnan(helper().uncalibratedReading(CalibrationUnit::ILLUMINANCE).first));
}

TEST_F(CalibrationHelperTest, NoticeCheckWalksTheStoredVersionToTheCurrentOneAndEnds) {
    struct Case {
        double factor;
        std::optional<std::int64_t> stored;
        std::string model;
        bool needed;
        std::optional<std::int64_t> after;
    };
    const std::vector<Case> cases{
        {1.0, 3, "iPhone 14", false, 3},  // no user calibration: nothing read or written
        {1.0, std::nullopt, "iPhone 14", false, std::nullopt},
        {1.2, std::nullopt, "iPhone 13", true, 9},  // older than the versioning: outdated
        {1.2, 0, "iPhone 13", true, 9},
        {1.2, 6, "iPhone 13", true, 9},
        {1.2, 7, "iPhone 14", true, 9},  // listed under 7 or 8
        {1.2, 7, "iPhone 13", false, 9},
        {1.2, 8, "iPhone 14 Pro Max", true, 9},
        {1.2, 9, "iPhone 14", false, 9},
        {1.2, 12, "iPhone 14", false, 12},  // never written; taken as current, not counted up
        {1.2, std::numeric_limits<std::int64_t>::max(), "iPhone 14", false, std::numeric_limits<std::int64_t>::max()},
        {1.2, -40, "iPhone 13", true, 9},
        {NaN, 9, "iPhone 13", true, 9},  // a factor no calibration stores is retired
        {-2, 9, "iPhone 13", true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " stored " << (c.stored ? *c.stored : -1) << " " << c.model);
        setModel(c.model);
        core().setUserCalibrationFactor(c.factor);
        if (c.stored) {
            defaults().setInteger(keys::deviceCalibrationVersion, *c.stored);
        } else {
            defaults().removeObject(keys::deviceCalibrationVersion);
        }
        std::vector<std::int64_t> writes;
        auto observation = defaults().observe(keys::deviceCalibrationVersion,
                                              [&](const auto&, const auto& value) {
                                                  if (auto number = value ? value->template get<std::int64_t>() : nullptr) {
                                                      writes.push_back(*number);
                                                  }
                                              });
        EXPECT_EQ(helper().needsImprovedMeasurementNotice(), c.needed);
        if (c.after) {
            EXPECT_EQ(defaults().integer(keys::deviceCalibrationVersion), *c.after);
        } else {
            EXPECT_FALSE(defaults().object(keys::deviceCalibrationVersion));
        }
        if (c.factor != 1.0 && c.stored.value_or(0) < 9) {
            ASSERT_FALSE(writes.empty());
            EXPECT_EQ(writes.back(), 9);
            for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_EQ(writes[i], writes[i - 1] + 1) << "one step at a time";
        }
    }
}

TEST_F(CalibrationHelperTest, NoticeRetiresAnOutdatedCalibrationOnlyWhereItCanBeShown) {
    setModel("iPhone 13");
    storeUserCalibration(1.2);
    defaults().setString(keys::lastCalibrationValue, "500 Lux");

    // No key window yet: nothing is checked, retired or stored, so the next appearance decides.
    helper().showImprovedMeasurementNoticeIfNeeded();
    EXPECT_EQ(core().userCalibrationFactor(), 1.2);
    EXPECT_FALSE(defaults().object(keys::deviceCalibrationVersion));

    showWindow();
    const auto successes = ui::HapticRecorder::shared().notifications(ui::NotificationFeedbackType::success);
    helper().showImprovedMeasurementNoticeIfNeeded();
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), foundation::localized("ios.alert.improved_measurement.title"));
    EXPECT_EQ(alert->message(), foundation::localized("ios.alert.improved_measurement.message"));
    EXPECT_EQ(core().userCalibrationFactor(), 1.0);
    EXPECT_FALSE(core().isUserCalibrationEnabled());
    EXPECT_EQ(defaults().doubleValue(keys::userCalibrationFactor), 1.0);
    EXPECT_EQ(defaults().integer(keys::deviceCalibrationVersion), 9);
    EXPECT_EQ(defaults().string(keys::lastCalibrationValue), "500 Lux");
    EXPECT_EQ(ui::HapticRecorder::shared().notifications(ui::NotificationFeedbackType::success), successes + 1);
    EXPECT_EQ(changeCount, 0);
}

TEST_F(CalibrationHelperTest, ResetToFactoryClearsTheHistory) {
    ASSERT_EQ(helper().applyUserCalibration(CalibrationUnit::PPFD, false, 100, 120), CalibrationResult::APPLIED);
    changeCount = 0;
    helper().resetUserCalibrationToFactory();
    EXPECT_EQ(core().userCalibrationFactor(), 1.0);
    EXPECT_FALSE(core().isUserCalibrationEnabled());
    EXPECT_EQ(defaults().integer(keys::deviceCalibrationVersion), 0);
    EXPECT_TRUE(defaults().object(keys::deviceCalibrationVersion));
    EXPECT_EQ(defaults().date(keys::lastCalibrationDate), foundation::Date{0});
    EXPECT_EQ(defaults().string(keys::lastCalibrationValue), "");
    EXPECT_EQ(changeCount, 1);
}

TEST_F(CalibrationHelperTest, FactorySwitchKeepsTheFactorForALaterRestore) {
    showWindow();
    ASSERT_EQ(helper().applyUserCalibration(CalibrationUnit::ILLUMINANCE, false, 100, 120), CalibrationResult::APPLIED);
    const auto value = defaults().string(keys::lastCalibrationValue);
    changeCount = 0;

    helper().useFactoryCalibration();
    EXPECT_FALSE(core().isUserCalibrationEnabled());
    EXPECT_EQ(core().userCalibrationFactor(), 1.2);
    EXPECT_TRUE(tracked("Calibration reset performed"));
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->title(), foundation::localized("ios.alert.calibration_reset_to_factorymode.title"));
    EXPECT_EQ(presentedAlert()->message(), foundation::localized("alert.calibration_reset_to_factorymode.message"));
    presentedAlert()->tapAction(foundation::localized("ios.generic.ok.button"));
    env.advanceBy(1);
    ASSERT_FALSE(root->presentedViewController());

    helper().restoreLastUserCalibration();
    EXPECT_TRUE(core().isUserCalibrationEnabled());
    EXPECT_TRUE(defaults().boolValue(keys::userCalibrationEnabled));
    EXPECT_EQ(core().userCalibrationFactor(), 1.2);
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->title(), foundation::localized("ios.alert.calibration_reset_to_last_setting.title"));
    EXPECT_EQ(presentedAlert()->message(), foundation::localized("alert.calibration_reset_to_last_setting.message"));
    EXPECT_EQ(defaults().string(keys::lastCalibrationValue), value);
    EXPECT_EQ(changeCount, 0);
}

TEST_F(CalibrationHelperTest, EnumerationsCarryTheirCaseNames) {
    EXPECT_EQ(caseName(CalibrationUnit::ILLUMINANCE), "ILLUMINANCE");
    EXPECT_EQ(caseName(CalibrationUnit::PPFD), "PPFD");
    EXPECT_EQ(caseName(CalibrationType::METER), "METER");
    EXPECT_EQ(caseName(CalibrationType::CHART), "CHART");
    EXPECT_EQ(localizedName(CalibrationUnit::PPFD), foundation::localized("generic.ppfd"));
    EXPECT_EQ(localizedName(CalibrationUnit::ILLUMINANCE), foundation::localized("generic.illuminance"));
}

}  // namespace
}  // namespace vantelo
