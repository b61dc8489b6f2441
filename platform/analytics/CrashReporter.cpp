#include "platform/analytics/CrashReporter.h"

#include "platform/foundation/SharedInstance.h"

namespace analytics {

CrashReporter& CrashReporter::shared() {
    static foundation::SharedInstance<CrashReporter> instance([] { return std::make_shared<CrashReporter>(); });
    return instance.get();
}

void CrashReporter::log(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

void CrashReporter::record(std::string domain, int code) {
    std::lock_guard lock(mutex_);
    errors_.push_back({std::move(domain), code});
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
