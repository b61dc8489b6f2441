/*
 * Drives each run from the engine's 25 Hz notification. On every tick during an active run, the
 * engine's current values are appended to five sample lists. On each whole second, checkStability
 * either tests whether intensity and reference have settled, or writes the lists' means as one
 * entry once the values have settled or the attempt limit is passed. The lists are then emptied,
 * so each entry covers one second. revision_ grows on every start, clear and written entry, so
 * clearSeriesUnchangedSince drops a series only when nothing has happened since the caller read
 * the revision.
 */
#include "vantelo/devmode/CoreLogger.h"

#include <cmath>

#include "platform/foundation/SharedInstance.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// A missing meter reading counts as NaN: it fails every stability test and its means read "nan".
double referenceLux(const Core& core) { return core.refLux.value_or(std::numeric_limits<double>::quiet_NaN()); }

}  // namespace

namespace {

foundation::SharedInstance<CoreLogger>& instance() {
    // Created on first use; shared() and sharedPointer() both go through this one static instance.
    static foundation::SharedInstance<CoreLogger> shared([] { return std::make_shared<CoreLogger>(); });
    return shared;
}

}  // namespace

CoreLogger& CoreLogger::shared() { return instance().get(); }

std::shared_ptr<CoreLogger> CoreLogger::sharedPointer() { return instance().pointer(); }

void CoreLogger::startLogging(std::optional<std::string> note, std::function<void(bool)> completion) {
    // The observer is added only together with a new series, so repeated starts do not register it
    // twice; clearSeries removes it again.
    if (!coreLog) {
        coreLog = std::make_shared<CoreLog>();
        Core::shared().notifications.addObserver(
            shared_from_this(), NotificationName::coreUpdated25Fps,
            [weak = weak_from_this()](const foundation::Notification& notification) {
                if (auto self = weak.lock()) self->coreUpdated25Fps(notification);
            });
    }
    // A new run counts as a change, so an upload that read the revision earlier will not clear the
    // series.
    ++revision_;
    coreLogNote = note.value_or("");
    shouldLog = true;
    stableToLog = false;
    entriesToLog = CORE_LOG_SECONDS;
    logAttempts = 0;
    // With NaN as the previous values, the first test computes I / NaN − 1 = NaN and fails, so at
    // least one more second passes before anything is written.
    previousIntensityRaw = NaN;
    previousRefLux = NaN;
    // An empty callback stands in for a missing one, so writeEntry can call it without a check.
    onLogCompleted = completion ? std::move(completion) : [](bool) {};
}

void CoreLogger::clearSeries() {
    ++revision_;
    coreLog.reset();
    shouldLog = false;
    Core::shared().notifications.removeObserver(this);
    clearFilterLists();
}

bool CoreLogger::clearSeriesUnchangedSince(std::uint64_t revision) {
    // Refused while a run is still writing, or when anything has changed since the caller's
    // revision.
    if (revision != revision_ || shouldLog) return false;
    clearSeries();
    return true;
}

std::optional<std::size_t> CoreLogger::seriesEntryCount() const {
    if (!coreLog) return std::nullopt;
    return coreLog->entries.size();
}

std::string CoreLogger::seriesDateCreated() const { return coreLog ? coreLog->dateCreated : std::string(); }

std::string CoreLogger::seriesTimeCreated() const { return coreLog ? coreLog->timeCreated : std::string(); }

void CoreLogger::setSeriesSetup(std::string setup) {
    if (coreLog) coreLog->setup = std::move(setup);
}

nlohmann::ordered_json CoreLogger::seriesDictionary() const {
    return coreLog ? coreLog->toDictionary() : nlohmann::ordered_json::object();
}

void CoreLogger::coreUpdated25Fps(const foundation::Notification& notification) {
    const auto tick = notification.intObject();
    // The stability test runs before this tick's samples are appended, so the sample on a second's
    // boundary goes into the next second's lists.
    if (tick && *tick % Core::TICKS_PER_SECOND == 0) checkStability();
    // Samples of an idle series would never reach an entry (the next run's first step empties
    // the lists), so none are kept between runs.
    if (shouldLog) appendSamples();
}

bool CoreLogger::isStable(double I, double previousI, double R, double previousR) {
    const double referenceChange = std::abs(R - previousR);
    // Relative to the reading's magnitude: a negative reading must not pass by its sign.
    return std::abs(I / previousI - 1) < 0.001 &&
           (referenceChange / std::abs(R) < 0.01 || referenceChange <= HIOKI_MIN_RESOLUTION);
}

void CoreLogger::checkStability() {
    if (!shouldLog) return;
    auto& core = Core::shared();
    // Once the values have settled, or the attempt limit has been passed, every later second
    // writes one entry until the run's count is reached.
    if (stableToLog || logAttempts > LOG_ATTEMPTS_TIMEOUT) {
        writeEntry();
    } else {
        stableToLog = isStable(core.I_raw, previousIntensityRaw, referenceLux(core), previousRefLux);
        ++logAttempts;
        // The eleventh failing test raises logAttempts to 11, past the limit of 10. The run then
        // writes 6 entries instead of 3 and its note gains the mark.
        if (logAttempts > LOG_ATTEMPTS_TIMEOUT) {
            entriesToLog *= 2;
            coreLogNote += TIMEOUT_MARK;
        }
    }
    // The previous values are updated every second, whether or not an entry is written, so each
    // test compares two consecutive seconds.
    previousIntensityRaw = core.I_raw;
    previousRefLux = referenceLux(core);
    clearFilterLists();
}

void CoreLogger::writeEntry() {
    CoreLogEntry entry;
    entry.H = Core::mean(hFilterList);
    entry.time = Core::mean(timeFilterList);
    entry.iso = Core::mean(isoFilterList);
    entry.targetOffset = Core::mean(offsetFilterList);
    entry.refLux = Core::mean(refLuxFilterList);
    entry.note = coreLogNote;
    // Without a series the means are discarded, but the count still goes down.
    if (coreLog) coreLog->entries.push_back(std::move(entry));
    ++revision_;
    --entriesToLog;
    shouldLog = entriesToLog > 0;
    if (entriesToLog == 0) {
        coreLogNote.clear();
        // Copied first: the callback may start the next run, which replaces it.
        auto completion = onLogCompleted;
        // Passes true when the run gave up waiting, which is the same condition that doubled its
        // entries.
        completion(logAttempts > LOG_ATTEMPTS_TIMEOUT);
    }
}

void CoreLogger::appendSamples() {
    const auto& core = Core::shared();
    isoFilterList.push_back(core.iso);
    timeFilterList.push_back(core.time);
    offsetFilterList.push_back(core.offset);
    refLuxFilterList.push_back(referenceLux(core));
    hFilterList.push_back(core.meanY);
}

void CoreLogger::clearFilterLists() {
    isoFilterList.clear();
    timeFilterList.clear();
    offsetFilterList.clear();
    refLuxFilterList.clear();
    hFilterList.clear();
}

}  // namespace vantelo
