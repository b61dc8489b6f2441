#pragma once
// The crash-reporting client: breadcrumb log lines and recorded (non-fatal) errors that travel
// with a crash report, and the user identifier they carry. Headless: everything it is given is
// kept in memory, in order, so that tests can assert on it, and appended to the analytics log in
// the data folder (AnalyticsLog). Calls before the SDK is configured are kept like any other.
// Safe from any thread.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace analytics {

class CrashReporter {
public:
    struct RecordedError {
        std::string domain;
        int code = 0;
        bool operator==(const RecordedError&) const = default;
    };

    static CrashReporter& shared();

    CrashReporter() = default;
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    void log(std::string line);
    void record(std::string domain, int code);
    void setUserID(std::string userID);

    std::vector<std::string> lines() const;
    std::vector<RecordedError> recordedErrors() const;
    std::optional<std::string> userID() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<RecordedError> errors_;
    std::optional<std::string> userID_;
};

}  // namespace analytics
