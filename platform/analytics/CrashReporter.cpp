/*
 * Each call is first appended to the analytics log and then, under the reporter's mutex, stored in
 * memory. The getters return copies of what has been stored so far, in call order.
 */
#include "platform/analytics/CrashReporter.h"

#include "platform/analytics/AnalyticsLog.h"
#include "platform/foundation/SharedInstance.h"

namespace analytics {

CrashReporter& CrashReporter::shared() {
    static foundation::SharedInstance<CrashReporter> instance([] { return std::make_shared<CrashReporter>(); });
    return instance.get();
}

namespace {
constexpr const char* kCrashReporterService = "crash-reporter";
}

// The line is copied into the log's JSON before it is moved into lines_, so these two statements
// must stay in this order.
void CrashReporter::log(std::string line) {
    AnalyticsLog::append(kCrashReporterService, "log", {{"line", line}});
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

void CrashReporter::record(std::string domain, int code) {
    AnalyticsLog::append(kCrashReporterService, "record", {{"domain", domain}, {"code", code}});
    std::lock_guard lock(mutex_);
    errors_.push_back({std::move(domain), code});
}

void CrashReporter::setUserID(std::string userID) {
    AnalyticsLog::append(kCrashReporterService, "setUserID", {{"userID", userID}});
    std::lock_guard lock(mutex_);
    userID_ = std::move(userID);
}

// Returns a copy taken under the lock. It is empty until setUserID is called, and each later call
// replaces the value.
std::optional<std::string> CrashReporter::userID() const {
    std::lock_guard lock(mutex_);
    return userID_;
}

std::vector<std::string> CrashReporter::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<CrashReporter::RecordedError> CrashReporter::recordedErrors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

}  // namespace analytics
