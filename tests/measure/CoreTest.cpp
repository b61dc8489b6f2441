/*
 * Checks the measuring engine Core without a camera. Construction reads the settings through a
 * CoreUserDefaults in a fixed order, readings stay NaN until a frame arrives, and the persisted
 * setters write through to the standard settings store. Each process() call turns one frame's
 * exposure into I_raw, then through the stored device calibration into I_lin and calculatedLux,
 * and developer mode adds image statistics. The fixture stores the iPhone 14 calibration before
 * every test, so the worked numbers hold only for that table. The last tests cover the timer Core
 * schedules when it is built and the replaceable shared engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"
#include "vantelo/measure/LightSources.h"

namespace vantelo {
namespace {

// Fed in as camera values to show that non-finite input passes through instead of stopping
// processing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Settings in memory, recording which operations the engine calls.
class RecordingUserDefaults : public CoreUserDefaults {
public:
    // The comma operator records the call before reading the field, so reads and writes both land
    // in calls, in the order the engine makes them.
    LightSource activeLightSource() override { return note("activeLightSource"), lightSource; }
    void setActiveLightSource(const LightSource& value) override { note("setActiveLightSource"), lightSource = value; }
    double userCalibrationFactor() override { return note("userCalibrationFactor"), factor; }
    void setUserCalibrationFactor(double value) override { note("setUserCalibrationFactor"), factor = value; }
    bool isUserCalibrationEnabled() override { return note("isUserCalibrationEnabled"), calibrationEnabled; }
    void setUserCalibrationEnabled(bool value) override { note("setUserCalibrationEnabled"), calibrationEnabled = value; }
    bool isDiffuserDetectionEnabled() override { return note("isDiffuserDetectionEnabled"), detectionEnabled; }
    void setDiffuserDetectionEnabled(bool value) override { note("setDiffuserDetectionEnabled"), detectionEnabled = value; }
    double dliHours() override { return note("dliHours"), hours; }
    void setDliHours(double value) override { note("setDliHours"), hours = value; }
    Diffuser diffuser() override { return note("diffuser"), diffuserType; }
    void setDiffuser(Diffuser value) override { note("setDiffuser"), diffuserType = value; }

    // Never cleared, so it holds every call since this object was made, including the engine's
    // constructor reads.
    std::vector<std::string> calls;
    // These differ from the fresh-install results ("cfl", 18 hours), so a test can tell whether
    // the engine read this object or the real store.
    LightSource lightSource = LightSources::byKey("hps");
    double factor = 1.0;
    bool calibrationEnabled = false;
    bool detectionEnabled = true;
    double hours = 16.0;
    Diffuser diffuserType = Diffuser::PAP_80;

private:
    void note(const char* call) { calls.emplace_back(call); }
};

// Counts the timer's firings; the count outlives the engine.
class CountingCore : public Core {
public:
    // ticks is shared so the test can still read the count after the engine is destroyed.
    CountingCore(std::shared_ptr<CoreUserDefaults> defaults, std::shared_ptr<int> ticks)
        : Core(std::move(defaults), "counting"), ticks_(std::move(ticks)) {}
    // Replaces Core's own tick work, so each firing only raises the count.
    void tick() override { ++*ticks_; }

private:
    std::shared_ptr<int> ticks_;
};

// A uniform 640 × 480 single-channel frame; 51 is 0.2 of 255, the meanY that developer mode is
// expected to report for it.
std::shared_ptr<const ui::Image> greyFrame(unsigned char value) {
    return ui::Image::make(cv::Mat(480, 640, CV_8UC1, cv::Scalar(value)), 1.0, ui::ImageOrientation::leftMirrored);
}

// The reference frame: f/2.2, 1 ms, ISO 23, no exposure offset.
struct Frame {
    double aperture = 2.2;
    double focalLength = 2.71;  // mm
    double offset = 0;          // EV
    double iso = 23;
    double seconds = 0.001;
};

class CoreTest : public ::testing::Test {
protected:
    // Runs before each test, so every frame uses the iPhone 14 table unless a test swaps it.
    CoreTest() { DeviceCalibrationService::shared().deviceCalibration = iPhone14(); }

    static const DeviceCalibration& iPhone14() { return DeviceCalibrations::forId(DeviceCalibrationId::iPhone14); }

    std::unique_ptr<Core> makeCore() { return std::make_unique<Core>(defaults, "test"); }

    // The default image is created anew on each call; pass one in to compare pointers afterwards.
    static void process(Core& core, const Frame& frame = {}, std::shared_ptr<const ui::Image> image = greyFrame(51)) {
        core.process(std::move(image), frame.aperture, frame.focalLength, frame.offset, frame.iso, frame.seconds);
    }

    test::TestEnvironment env;
    std::shared_ptr<RecordingUserDefaults> defaults = std::make_shared<RecordingUserDefaults>();
};

TEST_F(CoreTest, InitLogsReadsSettingsInOrderAndWritesNothing) {
    defaults->calibrationEnabled = true;
    defaults->factor = 1.1;
    defaults->diffuserType = Diffuser::ACCESSORY;
    defaults->detectionEnabled = false;
    auto core = makeCore();

    EXPECT_TRUE(env.logged("\xF0\x9F\x91\xA8\xF0\x9F\x94\xAC Initializing test Core!"));
    // Only getter names appear, six of them in this order, so building an engine over existing
    // settings writes nothing back.
    EXPECT_EQ(defaults->calls, (std::vector<std::string>{"activeLightSource", "dliHours", "userCalibrationFactor",
                                                         "isUserCalibrationEnabled", "isDiffuserDetectionEnabled",
                                                         "diffuser"}));
    EXPECT_EQ(core->coreName, "test");
    EXPECT_EQ(core->coreUserDefaults, defaults);
    EXPECT_EQ(core->activeLightSource().key, "hps");
    EXPECT_EQ(core->dliHours(), 16.0);
    EXPECT_EQ(core->userCalibrationFactor(), 1.1);
    EXPECT_TRUE(core->isUserCalibrationEnabled());
    EXPECT_FALSE(core->isDiffuserDetectionEnabled());
    EXPECT_EQ(core->diffuser(), Diffuser::ACCESSORY);
}

// NaN marks "no reading yet", which a display can tell apart from a measured 0.
TEST_F(CoreTest, InitialStateIsUnknownNotZero) {
    auto core = makeCore();
    for (double value : {core->calculatedLux, core->vt2Intensity, core->I_lin, core->I_raw, core->meanY,
                         core->meanYCenter, core->iso, core->time, core->offset, core->lux, core->fc, core->ppfd,
                         core->dli, core->cct}) {
        EXPECT_TRUE(std::isnan(value));
    }
    EXPECT_EQ(core->analyticsService, nullptr);
    EXPECT_EQ(core->image, nullptr);
    EXPECT_EQ(core->lightIsWhiteImage, nullptr);
    EXPECT_EQ(core->isDiffused, std::nullopt);
    EXPECT_EQ(core->refLux, std::nullopt);
    EXPECT_EQ(core->fps, 0);
    EXPECT_FALSE(core->developerMode);
    EXPECT_FALSE(core->onHold);
    EXPECT_TRUE(core->advancedReadingLuxArray.empty());
    EXPECT_TRUE(core->advancedReadingCctArray.empty());
    EXPECT_TRUE(core->luxFilterArray.empty());
    EXPECT_TRUE(core->ppfdFilterArray.empty());
    EXPECT_TRUE(core->cctFilterArray.empty());
    // Three true votes at the start: undecided, but leaning towards diffused.
    EXPECT_EQ(core->diffusedFilterArray, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(core->imgCounter, 0);
    EXPECT_EQ(core->customUpdateEveryNTicks, 5);
    EXPECT_EQ(core->tickCounter, 0);
    EXPECT_EQ(core->notifications.observerCount(), 0u);

    // Pinned exactly. Foot-candles are lux × 0.0929, so the 200000 lux cap gives 18580 fc.
    EXPECT_EQ(Core::LUX_FC_FACTOR, 0.0929);
    EXPECT_EQ(Core::MAX_LUX_RANGE, 200000);
    EXPECT_EQ(Core::MAX_FC_RANGE, 18500);
    EXPECT_EQ(Core::MAX_PPFD_RANGE, 3000);
    EXPECT_EQ(Core::MIN_CCT_RANGE, 1700);
    EXPECT_EQ(Core::MAX_CCT_RANGE, 12000);
    EXPECT_EQ(Core::ADVANCED_READING_FILTER_LENGTH, 900);
    EXPECT_EQ(Core::UNDIFFUSED_FACTOR, 30);
    // 25 ticks a second is the 0.04 s timer interval checked further down.
    EXPECT_EQ(Core::TICKS_PER_SECOND, 25);
}

// Uses the real store, not the recording one: only the calibration factor and the light hours get
// stored on construction, while the other settings keep unstored defaults.
TEST_F(CoreTest, FreshInstallGainsOnlyTheTwoWrittenBackSettings) {
    Core core(std::make_shared<CoreUserDefaults>(), "default");
    std::set<std::string> keys;
    for (const auto& [key, value] : env.storedSettings()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"userCalibrationFactor", "currentLightingTimeHrs"}));
    EXPECT_EQ(core.activeLightSource().key, "cfl");
    EXPECT_EQ(core.userCalibrationFactor(), 1.0);
    EXPECT_EQ(core.dliHours(), 18.0);
    EXPECT_FALSE(core.isUserCalibrationEnabled());
    EXPECT_TRUE(core.isDiffuserDetectionEnabled());
    EXPECT_EQ(core.diffuser(), Diffuser::PAP_80);
}

TEST_F(CoreTest, PersistedSettersStoreThroughTheSettings) {
    Core core(std::make_shared<CoreUserDefaults>(), "default");
    auto& store = foundation::UserDefaults::standard();

    core.setActiveLightSource(LightSources::byKey("led_rb"));
    core.setDliHours(12.5);
    core.setUserCalibrationFactor(1.25);
    core.setUserCalibrationEnabled(true);
    core.setDiffuserDetectionEnabled(false);

    EXPECT_EQ(core.activeLightSource().key, "led_rb");
    EXPECT_EQ(core.dliHours(), 12.5);
    EXPECT_EQ(core.userCalibrationFactor(), 1.25);
    EXPECT_TRUE(core.isUserCalibrationEnabled());
    EXPECT_FALSE(core.isDiffuserDetectionEnabled());

    EXPECT_EQ(store.string("currentLightSourceKey"), "led_rb");
    EXPECT_EQ(store.doubleValue("currentLightingTimeHrs"), 12.5);
    EXPECT_EQ(store.doubleValue("userCalibrationFactor"), 1.25);
    EXPECT_TRUE(store.boolValue("userCalibrationEnabled"));
    // Stored inverted: disabling detection stores true under the "Disabled" key.
    EXPECT_TRUE(store.boolValue("diffuserDetectionDisabled"));

    // A new engine over the same store starts where this one left off.
    Core next(std::make_shared<CoreUserDefaults>(), "next");
    EXPECT_EQ(next.activeLightSource().key, "led_rb");
    EXPECT_EQ(next.dliHours(), 12.5);
    EXPECT_EQ(next.userCalibrationFactor(), 1.25);
    EXPECT_TRUE(next.isUserCalibrationEnabled());
    EXPECT_FALSE(next.isDiffuserDetectionEnabled());
}

TEST_F(CoreTest, ReferenceFrameGivesTheCalibratedIlluminance) {
    auto core = makeCore();
    const auto image = greyFrame(51);
    process(*core, {}, image);

    // 3.125 × 2.2² / (0.001 × 23) = 657.60869565217391… exactly; the base-2 form the calibration
    // tables were measured with ends one digit above the nearest double (…740).
    EXPECT_NEAR(core->I_raw, 657.60869565217391, 657.6 * 1e-12);
    // The tolerance check above accepts either rounding; this exact comparison pins the one the
    // calibration tables were measured with, so changing the order of operations cannot go
    // unnoticed.
    EXPECT_EQ(core->I_raw, 657.6086956521742);
    // shared_ptr equality compares pointers, so the engine keeps the very image it was given.
    EXPECT_EQ(core->image, image);
    EXPECT_EQ(core->iso, 23);
    EXPECT_EQ(core->time, 0.001);
    EXPECT_EQ(core->offset, 0);
    EXPECT_EQ(core->imgCounter, 1);

    // Worked by hand from the iPhone 14 table: x = 657.6086956521742 − 0.0001277504483827835 lies
    // beyond the last point (500), so the factor is 0.7037297677691766; with M = 1.3171 that gives
    // I_lin 609.52585839786…, and undecided diffusion with the paper diffuser multiplies by 71.
    EXPECT_DOUBLE_EQ(core->I_lin, 609.5258583978627);
    // 609.5258583978627 × 71 = 43276.33594624825.
    EXPECT_DOUBLE_EQ(core->calculatedLux, 43276.335946248255);
}

TEST_F(CoreTest, RawIntensityFollowsExposure) {
    // Worked in 50-digit decimals from 2^o × 3.125 × N² / (t × S).
    struct Case {
        Frame frame;
        double expected;
    };
    // Each case scales the reference: +1 EV doubles it, −2 EV quarters it, and 3.125 × 1.8² /
    // (0.0333 × 100) = 10.125 / 3.33 gives the fourth.
    const Case cases[] = {
        {{2.2, 2.71, 0, 23, 0.001}, 657.60869565217391304},
        {{2.2, 2.71, 1, 23, 0.001}, 1315.2173913043478261},  // one EV over: twice
        {{2.2, 2.71, -2, 23, 0.001}, 164.40217391304347826},
        {{1.8, 2.71, 0, 100, 0.0333}, 3.0405405405405405405},
        {{2.4, 2.71, 0.5, 1600, 0.25}, 0.063639610306789277196},
    };
    // One engine for all five frames: each call overwrites I_raw and adds one to imgCounter.
    auto core = makeCore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        process(*core, c.frame);
        EXPECT_NEAR(core->I_raw, c.expected, c.expected * 1e-12);
    }
    EXPECT_EQ(core->imgCounter, 5);
}

TEST_F(CoreTest, DiffuserFactorFollowsDetectionThenDiffuserType) {
    // The reference frame's I_lin is 609.5258583978627 (see above); the illuminances are K times it.
    struct Case {
        std::optional<bool> isDiffused;
        Diffuser diffuser;
        double K;
        double lux;
    };
    // Undecided and diffused both use the diffuser's own factor (71 for paper, 31 for the
    // accessory); not diffused uses UNDIFFUSED_FACTOR, 30, whichever diffuser is set.
    const Case cases[] = {
        {std::nullopt, Diffuser::PAP_80, 71, 43276.335946248255}, {std::nullopt, Diffuser::ACCESSORY, 31, 18895.301610333747},
        {true, Diffuser::PAP_80, 71, 43276.335946248255},         {true, Diffuser::ACCESSORY, 31, 18895.301610333747},
        {false, Diffuser::PAP_80, 30, 18285.775751935882},        {false, Diffuser::ACCESSORY, 30, 18285.775751935882},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(caseName(c.diffuser)) + " diffused " +
                     (c.isDiffused ? std::to_string(*c.isDiffused) : "none"));
        defaults->diffuserType = c.diffuser;
        // Built after the diffuser is set because the constructor reads it from the settings.
        auto core = makeCore();
        core->isDiffused = c.isDiffused;
        process(*core);
        EXPECT_GT(core->I_lin, 0);
        // Exact equality: the illuminance is a single multiplication of I_lin, with nothing
        // applied after it.
        EXPECT_EQ(core->calculatedLux, c.K * core->I_lin);
        EXPECT_DOUBLE_EQ(core->calculatedLux, c.lux);
    }
}

TEST_F(CoreTest, RawIntensityBelowTheDarkLevelGivesZeroNotNegative) {
    auto core = makeCore();
    // 3.125 × 1² / (1 s × 100000) is far below the iPhone 14 dark level.
    process(*core, {1.0, 2.71, 0, 100000, 1.0});
    EXPECT_LT(core->I_raw, iPhone14().I_raw_dark);
    EXPECT_EQ(core->I_lin, 0.0);
    EXPECT_EQ(core->calculatedLux, 0.0);
    // −0.0 compares equal to 0.0, so only the sign bit can rule out a negative zero.
    EXPECT_FALSE(std::signbit(core->calculatedLux));
}

TEST_F(CoreTest, UserFactorAppliesOnlyWhenEnabled) {
    // The reference frame gives 43276.335946248255 lux before the user's factor (see above).
    defaults->factor = 1.2;
    auto core = makeCore();
    process(*core);
    EXPECT_DOUBLE_EQ(core->calculatedLux, 43276.335946248255);

    // Takes effect on the next frame without rebuilding the engine.
    core->setUserCalibrationEnabled(true);
    process(*core);
    // 43276.335946248255 × 1.2.
    EXPECT_DOUBLE_EQ(core->calculatedLux, 51931.603135497906);  // × 1.2

    core->setUserCalibrationFactor(0.8);
    process(*core);
    EXPECT_DOUBLE_EQ(core->calculatedLux, 34621.068756998604);  // × 0.8
}

TEST_F(CoreTest, DeveloperFieldsStayUntouchedOutsideDeveloperMode) {
    auto core = makeCore();
    process(*core);
    // Without developer mode these keep their initial NaN and null.
    EXPECT_TRUE(std::isnan(core->vt2Intensity));
    EXPECT_TRUE(std::isnan(core->meanY));
    EXPECT_TRUE(std::isnan(core->meanYCenter));
    EXPECT_EQ(core->lightIsWhiteImage, nullptr);
}

TEST_F(CoreTest, DeveloperModeAddsImageStatisticsAndAlternativeIntensity) {
    // Worked in 50-digit decimals: q = (2.71 / 4.4)² × π × 0.001 × 23, and
    // vt2Intensity = √2 × (0.2 / q) × F for the half-EV offset.
    struct Case {
        std::optional<bool> isDiffused;
        double vt2Intensity;
    };
    // Diffused doubles the result (30956.7 = 2 × 15478.4); undecided gives the same as not
    // diffused.
    const Case cases[] = {{std::nullopt, 15478.373246789857}, {false, 15478.373246789857}, {true, 30956.746493579715}};
    const Frame frame{2.2, 2.71, 0.5, 23, 0.001};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vt2Intensity);
        auto core = makeCore();
        core->developerMode = true;
        core->isDiffused = c.isDiffused;
        process(*core, frame, greyFrame(51));

        // 51 / 255 = 0.2 over both regions of a uniform frame.
        EXPECT_NEAR(core->meanY, 0.2, 1e-12);
        EXPECT_NEAR(core->meanYCenter, 0.2, 1e-12);
        ASSERT_NE(core->lightIsWhiteImage, nullptr);
        // The white image keeps the input frame's orientation.
        EXPECT_EQ(core->lightIsWhiteImage->imageOrientation(), ui::ImageOrientation::leftMirrored);
        EXPECT_NEAR(core->vt2Intensity, c.vt2Intensity, c.vt2Intensity * 1e-12);
    }
}

TEST_F(CoreTest, DeveloperMeansUseTheirOwnRegions) {
    // Bright only in the outer ring left by the 25 % margin: the centre is dark, the wider
    // region is not.
    cv::Mat bitmap(480, 640, CV_8UC1, cv::Scalar(255));
    // Darkens columns 160–479 and rows 120–359: a quarter of each dimension left on every side.
    bitmap(cv::Rect(160, 120, 320, 240)).setTo(0);
    auto core = makeCore();
    core->developerMode = true;
    process(*core, {}, ui::Image::make(bitmap, 1.0, ui::ImageOrientation::leftMirrored));
    EXPECT_EQ(core->meanYCenter, 0.0);
    // Worked by hand: the 10 % region is 576 × 432 = 248832 pixels, of which the dark 320 × 240
    // take 76800, so 172032 / 248832 = 56 / 81 of it is white.
    EXPECT_DOUBLE_EQ(core->meanY, 0.69135802469135802);
}

// Non-finite results are neither replaced nor filtered, and the frame is still counted. Division
// by a zero exposure time or ISO gives +∞; a negative exposure time ends as NaN rather than as a
// negative value.
TEST_F(CoreTest, NonFiniteCameraValuesPassThroughWithoutStopping) {
    struct Case {
        const char* name;
        Frame frame;
        bool infinite;  // else NaN
    };
    const Case cases[] = {
        {"zero exposure time", {2.2, 2.71, 0, 23, 0}, true},
        {"zero ISO", {2.2, 2.71, 0, 0, 0.001}, true},
        {"infinite offset", {2.2, 2.71, kInf, 23, 0.001}, true},
        {"NaN offset", {2.2, 2.71, kNaN, 23, 0.001}, false},
        {"NaN aperture", {kNaN, 2.71, 0, 23, 0.001}, false},
        {"NaN ISO", {2.2, 2.71, 0, kNaN, 0.001}, false},
        {"negative exposure time", {2.2, 2.71, 0, 23, -0.001}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto core = makeCore();
        // Developer mode is on so that its extra statistics also run on these inputs.
        core->developerMode = true;
        process(*core, c.frame);
        if (c.infinite) {
            EXPECT_EQ(core->I_raw, kInf);
            EXPECT_EQ(core->I_lin, kInf);
            EXPECT_EQ(core->calculatedLux, kInf);
        } else {
            EXPECT_TRUE(std::isnan(core->I_raw));
            EXPECT_TRUE(std::isnan(core->I_lin));
            EXPECT_TRUE(std::isnan(core->calculatedLux));
        }
        EXPECT_EQ(core->imgCounter, 1);
    }
}

// Being on hold does not skip frame processing, and processing does not clear the hold.
TEST_F(CoreTest, FramesOnHoldStillUpdateTheFrameFields) {
    auto core = makeCore();
    core->onHold = true;
    process(*core);
    EXPECT_EQ(core->imgCounter, 1);
    EXPECT_FALSE(std::isnan(core->I_raw));
    EXPECT_FALSE(std::isnan(core->I_lin));
    EXPECT_FALSE(std::isnan(core->calculatedLux));
    EXPECT_TRUE(core->onHold);
}

TEST_F(CoreTest, FrameBeforeTheCalibrationIsStoredUsesTheNewestTable) {
    auto core = makeCore();
    process(*core);
    const double withTable = core->calculatedLux;

    // With no stored calibration the result matches the iPhone 14 result exactly.
    DeviceCalibrationService::shared().deviceCalibration.reset();
    process(*core);
    EXPECT_EQ(core->calculatedLux, withTable);

    // And the stored table is the one used once it is there.
    DeviceCalibrationService::shared().deviceCalibration = DeviceCalibrations::forId(DeviceCalibrationId::iPhone7);
    process(*core);
    // A different stored table changes the result, so the stored table is what gets used.
    EXPECT_NE(core->calculatedLux, withTable);
}

TEST_F(CoreTest, TimerIsScheduledAtConstructionAndStoppedByDestruction) {
    const std::size_t timersBefore = foundation::Timer::liveCount();
    auto ticks = std::make_shared<int>(0);
    auto core = std::make_unique<CountingCore>(defaults, ticks);
    // The copy keeps the timer alive so its validity can be checked after the engine is gone.
    const std::shared_ptr<foundation::Timer> timer = core->coreTicker;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(timer->timeInterval(), 0.04);
    EXPECT_EQ(foundation::Timer::liveCount(), timersBefore + 1);

    // The first firing comes one full interval after construction: none at 0.039 s, one at 0.04 s,
    // and 25 after one second.
    env.advanceBy(0.039);
    EXPECT_EQ(*ticks, 0);
    env.advanceBy(0.001);
    EXPECT_EQ(*ticks, 1);
    env.advanceBy(0.96);
    EXPECT_EQ(*ticks, 25);

    core.reset();
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(foundation::Timer::liveCount(), timersBefore);
    env.advanceBy(1.0);
    // The count outlives the engine, so this proves no firing happened after destruction.
    EXPECT_EQ(*ticks, 25);
}

TEST_F(CoreTest, SharedEngineIsCreatedOnFirstUseAndReplaceable) {
    // Created on first use with the name "default", then the same object on later calls.
    Core& first = Core::shared();
    EXPECT_EQ(&Core::shared(), &first);
    EXPECT_EQ(first.coreName, "default");
    EXPECT_TRUE(env.logged("\xF0\x9F\x91\xA8\xF0\x9F\x94\xAC Initializing default Core!"));

    const std::shared_ptr<foundation::Timer> firstTimer = first.coreTicker;
    auto replacement = std::make_shared<Core>(defaults, "replacement");
    Core::replaceShared(replacement);
    EXPECT_EQ(&Core::shared(), replacement.get());
    // Replacing the shared engine destroys the previous one, which invalidates its timer.
    EXPECT_FALSE(firstTimer->isValid()) << "the replaced engine is gone and so is its timer";
}

}  // namespace
}  // namespace vantelo
