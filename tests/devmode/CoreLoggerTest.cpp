// The measurement-series logger driven by the engine's 25 Hz notification, second by second:
// when runs settle, time out and complete, what each entry averages, what an idle series keeps,
// the series as JSON, and its upload to a realtime database on loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/devmode/CoreLog.h"
#include "vantelo/devmode/CoreLogger.h"
#include "vantelo/devmode/VanteloConnectService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

using Json = nlohmann::ordered_json;
// Stands for a missing value in the stability cases and in the JSON output.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Replaces the wall clock with one that always returns this instant, so series dates and times are
// fixed. Each call replaces the clock set before.
void setNow(double secondsSince1970) {
    foundation::setWallClock([secondsSince1970] { return foundation::Date{secondsSince1970}; });
}

class CoreLoggerTest : public ::testing::Test {
protected:
    // The body runs after env is constructed, so the test environment is in place before the
    // shared engine's values are set. These values stay constant unless a test changes them.
    CoreLoggerTest() {
        setNow(1714565002.0);  // 2024-05-01T12:03:22Z, 14:03:22 in Zurich
        auto& core = Core::shared();
        core.I_raw = 1000;
        core.refLux = 500;
        core.iso = 100;
        core.time = 0.01;
        core.offset = -0.5;
        core.meanY = 0.4;
    }

    static CoreLogger& logger() { return CoreLogger::shared(); }

    // One second of engine updates, ticks 0 to 24; `each` sets the values of a tick first.
    void second(const std::function<void(int tick)>& each = {}) {
        auto& core = Core::shared();
        // One notification per tick gives the logger a full second of samples at the engine's
        // rate.
        for (int tick = 0; tick < Core::TICKS_PER_SECOND; ++tick) {
            if (each) each(tick);
            core.notifications.post(NotificationName::coreUpdated25Fps, tick);
        }
    }

    void start(std::optional<std::string> note = std::nullopt) {
        // The completion callback records each run's timedOut flag, so completions shows how many
        // runs ended and how each ended.
        logger().startLogging(std::move(note), [this](bool timedOut) { completions.push_back(timedOut); });
    }

    // Counts as zero when there is no series at all, so tests can call it before a run starts or
    // after the series is dropped.
    std::size_t entries() const { return logger().coreLog ? logger().coreLog->entries.size() : 0; }

    test::TestEnvironment env;
    std::vector<bool> completions;
};

TEST_F(CoreLoggerTest, SteadyReadingsGiveThreeEntriesOfOneSecondMeans) {
    start("Lamp A");
    std::vector<std::size_t> countAfterStep;
    for (int step = 1; step <= 6; ++step) {
        // The brightness changes within each second; its mean is (0 + … + 24) / 100 / 25 = 0.12.
        second([](int tick) { Core::shared().meanY = tick / 100.0; });
        countAfterStep.push_back(entries());
    }
    // A steady run writes its first entry after the third second and then one per second until
    // three are written, after which it completes without timing out: counts 0, 0, 1, 2, 3, 3 over
    // six seconds.
    EXPECT_EQ(countAfterStep, (std::vector<std::size_t>{0, 0, 1, 2, 3, 3})) << "entries at steps 3, 4 and 5";
    EXPECT_EQ(completions, std::vector<bool>{false});
    const auto& entry = logger().coreLog->entries.front();
    EXPECT_DOUBLE_EQ(entry.H, 0.12);
    EXPECT_EQ(entry.iso, 100);
    EXPECT_DOUBLE_EQ(entry.time, 0.01);
    EXPECT_DOUBLE_EQ(entry.targetOffset, -0.5);
    EXPECT_EQ(entry.refLux, 500);
    EXPECT_EQ(entry.note, "Lamp A");
    // After completion the note is cleared and logging stops, while the entry keeps the note it
    // was written with.
    EXPECT_EQ(logger().coreLogNote, "");
    EXPECT_FALSE(logger().shouldLog);
}

TEST_F(CoreLoggerTest, ADriftingIntensityTimesOutAndWritesSixMarkedEntries) {
    start();
    int tests = 0;
    for (int step = 1; step <= 20; ++step) {
        // Raising the intensity by 0.2 % each second exceeds the 0.1 % intensity bound, so no
        // second is ever stable and the run must end by timeout.
        Core::shared().I_raw *= 1.002;
        const int attemptsBefore = logger().logAttempts;
        second();
        tests += logger().logAttempts - attemptsBefore;
    }
    // Twenty seconds give 11 stability tests and six entries, each carrying the timeout note, and
    // the completion reports true.
    EXPECT_EQ(tests, 11);
    ASSERT_EQ(entries(), 6u);
    for (const auto& entry : logger().coreLog->entries) EXPECT_EQ(entry.note, " ⌛️");
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(logger().coreLogNote, "");
}

TEST_F(CoreLoggerTest, StabilityThresholds) {
    struct Case {
        const char* what;
        double I, previousI, R, previousR;
        bool stable;
    };
    // The cases place the bounds. A reference change of 4.9 lux at 500 is stable and 5.1 is not,
    // about 1 %. Near zero an absolute bound admits 0.005 lux but not 0.02. Intensity must change
    // by less than about 0.1 %. Any NaN value is never stable. A negative reference is judged by
    // size, so -500 to -497.5 is 0.5 % and stable.
    const Case cases[] = {
        {"500 lux, 4.9 lux change", 1000, 1000, 500, 495.1, true},
        {"500 lux, 5.1 lux change", 1000, 1000, 500, 494.9, false},
        {"0.2 lux, 0.005 lux change (absolute bound)", 1000, 1000, 0.2, 0.195, true},
        {"0.2 lux, 0.02 lux change", 1000, 1000, 0.2, 0.18, false},
        {"intensity 0.0999 %", 1000.999, 1000, 500, 500, true},
        {"intensity 0.1001 %", 1001.001, 1000, 500, 500, false},
        {"reference 0 (absolute bound)", 1000, 1000, 0, 0, true},
        {"no previous values", 1000, NaN, 500, NaN, false},
        {"no reference reading", 1000, 1000, NaN, NaN, false},
        {"negative reference, 25 % change", 1000, 1000, -400, -500, false},
        {"negative reference, 0.5 % change", 1000, 1000, -500, -497.5, true},
    };
    for (const auto& c : cases) EXPECT_EQ(CoreLogger::isStable(c.I, c.previousI, c.R, c.previousR), c.stable) << c.what;
}

TEST_F(CoreLoggerTest, TwoRunsFillOneSeriesAndOnlyTheLatestCallbackIsTold) {
    std::vector<std::string> told;
    logger().startLogging("first", [&](bool) { told.push_back("first"); });
    second();
    const auto series = logger().coreLog;
    setNow(1714565002.0 + 3600);
    // Starting again before the first run finishes replaces its callback, so only the latest one
    // is called, and the series object stays the same.
    logger().startLogging("second", [&](bool) { told.push_back("second"); });
    for (int step = 0; step < 6; ++step) second();
    EXPECT_EQ(told, std::vector<std::string>{"second"});
    EXPECT_EQ(logger().coreLog, series);
    logger().startLogging("third", [&](bool) { told.push_back("third"); });
    for (int step = 0; step < 6; ++step) second();
    ASSERT_EQ(entries(), 6u);
    // The first run wrote nothing before it was replaced, and the second wrote entries 0 to 2, so
    // index 3 is the third run's first entry. The clock moved an hour, but timeCreated keeps the
    // first run's time.
    EXPECT_EQ(series->entries[3].note, "third");
    EXPECT_EQ(series->timeCreated, "14:03:22") << "the series keeps the time of its first run";
}

TEST_F(CoreLoggerTest, EachStepTestsBeforeItSamplesAndAnIdleSeriesKeepsNothing) {
    start();
    second();
    // A single tick after one second: the step's stability test empties the filter lists before
    // this tick is sampled, which leaves exactly one sample.
    Core::shared().notifications.post(NotificationName::coreUpdated25Fps, 0);
    EXPECT_EQ(logger().hFilterList.size(), 1u) << "emptied by the step, then this tick's sample";
    for (int step = 0; step < 6; ++step) second();
    ASSERT_FALSE(logger().shouldLog);
    // A hundred and twenty idle seconds after the run has completed must leave every filter list
    // empty and the entry count unchanged.
    for (int idle = 0; idle < 120; ++idle) second();
    for (const auto* list : {&logger().isoFilterList, &logger().timeFilterList, &logger().offsetFilterList,
                             &logger().refLuxFilterList, &logger().hFilterList}) {
        EXPECT_TRUE(list->empty()) << "an idle series samples nothing";
    }
    EXPECT_EQ(entries(), 3u);
}

TEST_F(CoreLoggerTest, AMissingReferenceIsSampledAsNaNAndTheRunTimesOut) {
    // With no reference reading each sample is NaN, so no second is stable. The run times out
    // after six entries, and the mean stays NaN, written to JSON as a string.
    Core::shared().refLux = std::nullopt;
    start();
    for (int step = 0; step < 20; ++step) second();
    EXPECT_EQ(completions, std::vector<bool>{true});
    ASSERT_EQ(entries(), 6u);
    EXPECT_TRUE(std::isnan(logger().coreLog->entries[0].refLux));
    EXPECT_EQ(logger().coreLog->toDictionary()["entries"][0]["refLux"], "nan");
}

TEST_F(CoreLoggerTest, ClearingTheLogStopsSampling) {
    start();
    second();
    // clearSeries drops the series and also removes the logger's observer, so a later second
    // reaches no listener and nothing is sampled.
    logger().clearSeries();
    EXPECT_FALSE(logger().coreLog);
    EXPECT_EQ(Core::shared().notifications.observerCount(), 0u);
    second();
    EXPECT_TRUE(logger().hFilterList.empty());
}

TEST_F(CoreLoggerTest, TheSeriesAsJson) {
    auto series = std::make_shared<CoreLog>();
    series->fNumber = 1.8f;
    // ordered_json keeps insertion order, so the dump is compared byte for byte. Non-finite
    // numbers are written as strings, setup is absent until it is set, and the date and time come
    // from the fixed clock.
    Json dictionary = series->toDictionary();
    EXPECT_EQ(dictionary.dump(),
              R"({"fNumber":1.8,"focalLength":"nan","brightnessChannel":"AE","dateCreated":"2024-05-01",)"
              R"("timeCreated":"14:03:22","entries":[]})")
        << "no set-up yet, no camera device data";
    series->setup = "lamp at 30 cm";
    CoreLogEntry entry;
    entry.H = 0.25;
    entry.time = 0.5;
    // Each non-finite kind, negative infinity, NaN and infinity, gets its own string.
    entry.iso = -std::numeric_limits<double>::infinity();
    entry.targetOffset = NaN;
    entry.refLux = std::numeric_limits<double>::infinity();
    entry.note = "n";
    series->entries.push_back(entry);
    dictionary = series->toDictionary();
    EXPECT_EQ(dictionary["setup"], "lamp at 30 cm");
    EXPECT_EQ(dictionary["entries"][0].dump(),
              R"({"H":0.25,"time":0.5,"iso":"-inf","targetOffset":"nan","refLux":"inf","note":"n"})");
}

TEST_F(CoreLoggerTest, TheSeriesIsDatedInZurich) {
    const std::tuple<double, const char*, const char*> cases[] = {
        {1735687800.0, "2025-01-01", "00:30:00"},  // 2024-12-31T23:30:00Z
        {1711848600.0, "2024-03-31", "03:30:00"},  // 2024-03-31T01:30:00Z, just after the change to summer time
        {1729992600.0, "2024-10-27", "02:30:00"},  // 2024-10-27T01:30:00Z, just after the change back
    };
    // The cases cross midnight into the next local day and fall just after each summer-time
    // change, so the created date and time must follow Zurich local time rather than UTC.
    for (const auto& [now, date, time] : cases) {
        setNow(now);
        CoreLog series;
        EXPECT_EQ(series.dateCreated, date);
        EXPECT_EQ(series.timeCreated, time);
    }
}

class CoreLogUploadTest : public CoreLoggerTest {
protected:
    CoreLogUploadTest() {
        // A fixed current model makes the model-name part of the upload path predictable.
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    }
    test::LoopbackDatabase database;
    // Declared after database, so database.root() exists when the variable that points the series
    // root at it is set.
    test::ScopedEnvironmentVariable root{"VANTELO_DATABASE_SERIES_ROOT", database.root()};
};

TEST_F(CoreLogUploadTest, TheUploadCommandPutsTheSeriesAtItsDatedPathAndEndsIt) {
    start();
    for (int step = 0; step < 6; ++step) second();
    auto series = logger().coreLog;
    // Entry 1's mean is replaced by NaN to show that the upload writes it rather than refusing the
    // series.
    series->entries[1].refLux = NaN;
    auto& remote = VanteloConnectService::shared();
    remote.seriesLogger = CoreLogger::sharedPointer();
    remote.uploadCoreLog(std::nullopt);
    // The upload runs on the URL session, so the test waits for the session to go idle and then
    // drains the test environment before any check.
    ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
    env.drain();
    const auto requests = database.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    // The path is the date, then the model name and time, with slashes and spaces percent-encoded,
    // and print=silent is the query sent with the PUT.
    EXPECT_EQ(requests[0].target, "/measurements%2F2024-05-01%2FiPhone%2014%2014:03:22.json?print=silent");
    const auto stored = database.stored("/measurements/2024-05-01/iPhone 14 14:03:22");
    ASSERT_TRUE(stored);
    // The upload command stores a fixed setup text in place of any set-up the series had.
    EXPECT_EQ((*stored)["setup"], "not set by upload cmd!");
    EXPECT_EQ((*stored)["entries"].size(), 3u);
    EXPECT_EQ((*stored)["entries"][1]["refLux"], "nan") << "a missing mean is written, not refused";
    EXPECT_FALSE(logger().coreLog) << "a stored series is dropped";
    EXPECT_EQ(Core::shared().notifications.observerCount(), 0u) << "and the logger stops listening";
}

TEST_F(CoreLogUploadTest, AnUploadEndsOnlyTheSeriesItStored) {
    // What the remote control does while the upload is under way, and what a successful upload
    // leaves afterwards.
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::size_t entriesLeft;  // of the series left afterwards, none: no series
        bool runGoesOn;
    };
    auto& remote = VanteloConnectService::shared();
    remote.seriesLogger = CoreLogger::sharedPointer();
    const Case cases[] = {
        {"nothing", [] {}, 0, false},
        {"the next run into the same series", [&] { remote.handleCommand("LOG=Lamp B"); }, 3, true},
        {"a new series", [&] {
             remote.handleCommand("CLEAR-LOG");
             remote.handleCommand("LOG=Lamp C");
         }, 0, true},
    };
    // Each case starts a fresh series with one complete three-entry run. It then holds the
    // database's answer so that meanwhile runs while the upload is pending, and releases the
    // answer afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        remote.handleCommand("CLEAR-LOG");
        remote.handleCommand("LOG=Lamp A");
        for (int step = 0; step < 6; ++step) second();
        ASSERT_EQ(entries(), 3u);
        // Holding answers keeps the upload pending, and waitForRequests makes sure the PUT has
        // reached the database before meanwhile runs.
        database.holdAnswers();
        const auto requests = database.requests().size();
        remote.handleCommand("UPLOAD");
        ASSERT_TRUE(database.waitForRequests(requests + 1));
        c.meanwhile();
        database.releaseAnswers();
        ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
        // With nothing started meanwhile, the stored series is dropped. A run started meanwhile
        // keeps logging, and its series, the old one with 3 entries or a new empty one, survives
        // the upload.
        EXPECT_EQ(logger().shouldLog, c.runGoesOn);
        if (c.runGoesOn) {
            EXPECT_TRUE(logger().coreLog) << "the series of the run started meanwhile is kept";
            EXPECT_EQ(entries(), c.entriesLeft);
            for (int step = 0; step < 6; ++step) second();
            EXPECT_EQ(entries(), c.entriesLeft + 3) << "and its run writes its entries";
        } else {
            EXPECT_FALSE(logger().coreLog);
        }
    }
    // Clearing at the end keeps a live run and its observer from reaching later tests through the
    // shared logger.
    remote.handleCommand("CLEAR-LOG");
    env.drain();
}

}  // namespace
}  // namespace vantelo
