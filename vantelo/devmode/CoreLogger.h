#pragma once
// Records measurement series for the remote control: once a run is started it waits, testing once
// a second, until the camera's raw intensity and the reference meter's reading have settled, then
// writes CORE_LOG_SECONDS entries of one-second means (twice as many, marked, when it gave up
// waiting after LOG_ATTEMPTS_TIMEOUT tests). It samples the engine on its 25 Hz update. Between
// runs nothing is sampled, so an idle open series holds no growing memory. Main thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "vantelo/devmode/CoreLog.h"
#include "vantelo/devmode/MeasurementSeriesLogger.h"

namespace vantelo {

class CoreLogger : public MeasurementSeriesLogger, public std::enable_shared_from_this<CoreLogger> {
public:
    static CoreLogger& shared();
    static std::shared_ptr<CoreLogger> sharedPointer();

    static constexpr int LOG_ATTEMPTS_TIMEOUT = 10;
    static constexpr double HIOKI_MIN_RESOLUTION = 0.01;  // lux
    static constexpr int CORE_LOG_SECONDS = 3;
    static constexpr const char* TIMEOUT_MARK = " ⌛️";

    // Starts a run (a new series when there is none); `onLogCompleted` is told, with whether the
    // run timed out, once its entries are written. It replaces the callback of a running run.
    void startLogging(std::optional<std::string> note, std::function<void(bool timedOut)> onLogCompleted) override;
    // Drops the series and stops sampling (CLEAR-LOG, a successful upload).
    void clearSeries() override;
    std::uint64_t seriesRevision() const override { return revision_; }
    bool clearSeriesUnchangedSince(std::uint64_t revision) override;
    std::optional<std::size_t> seriesEntryCount() const override;
    std::string seriesDateCreated() const override;
    std::string seriesTimeCreated() const override;
    void setSeriesSetup(std::string setup) override;
    nlohmann::ordered_json seriesDictionary() const override;

    void coreUpdated25Fps(const foundation::Notification& notification);
    void checkStability();
    void writeEntry();
    void appendSamples();
    void clearFilterLists();
    // Whether a change from (previousI, previousR) to (I, R) counts as settled.
    static bool isStable(double I, double previousI, double R, double previousR);

    std::shared_ptr<CoreLog> coreLog;
    bool shouldLog = false;
    bool stableToLog = false;
    int entriesToLog = 0;
    int logAttempts = 0;
    std::function<void(bool)> onLogCompleted = [](bool) {};
    double previousIntensityRaw = NaN;
    double previousRefLux = NaN;  // lux
    std::vector<double> isoFilterList;
    std::vector<double> timeFilterList;     // s
    std::vector<double> offsetFilterList;   // EV
    std::vector<double> refLuxFilterList;   // lux
    std::vector<double> hFilterList;        // 0…1
    std::string coreLogNote;

private:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t revision_ = 0;
};

}  // namespace vantelo
