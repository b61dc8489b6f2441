#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vantelo {

// The measurement-series logger as the remote control drives it (its LOG, CLEAR-LOG and UPLOAD
// commands and the entry count of its status message). Main queue only.
class MeasurementSeriesLogger {
public:
    virtual ~MeasurementSeriesLogger() = default;

    // Starts a run that adds entries to the current series (made when there is none);
    // `completion` gets whether the run gave up waiting for stable readings.
    virtual void startLogging(std::optional<std::string> note, std::function<void(bool timedOut)> completion) = 0;
    // The number of entries of the current series; none while there is no series.
    virtual std::optional<std::size_t> seriesEntryCount() const = 0;
    // Of the current series (only called while there is one): its start date ("yyyy-MM-dd") and
    // time ("HH:mm:ss"), its set-up text, and the series as the database stores it.
    virtual std::string seriesDateCreated() const = 0;
    virtual std::string seriesTimeCreated() const = 0;
    virtual void setSeriesSetup(std::string setup) = 0;
    virtual nlohmann::ordered_json seriesDictionary() const = 0;
    // Drops the current series, ends any run and stops listening to the engine.
    virtual void clearSeries() = 0;
    // Changes whenever the series does: made, dropped, a run started, an entry written.
    virtual std::uint64_t seriesRevision() const = 0;
    // As clearSeries, but only while the series is still what it was at `revision` and no run is
    // under way, so that a stored upload ends the series it stored and nothing started since.
    // Whether it was dropped.
    virtual bool clearSeriesUnchangedSince(std::uint64_t revision) = 0;
};

}  // namespace vantelo
