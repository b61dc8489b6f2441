#pragma once
// The crash-reporting client: breadcrumb log lines and recorded (non-fatal) errors that travel
// with a crash report. Headless: everything it is given is kept in memory, in order, so that tests
// can assert on it. Safe from any thread.
#include <mutex>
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

    std::vector<std::string> lines() const;
    std::vector<RecordedError> recordedErrors() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<RecordedError> errors_;
};

}  // namespace analytics
