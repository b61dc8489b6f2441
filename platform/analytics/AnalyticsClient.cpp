/*
 * Records each analytics call under one mutex and then appends it to the analytics log. Every
 * setter updates its field, bumps `calls_` and releases the lock before calling
 * `AnalyticsLog::append`, so log writes never hold `mutex_`. Getters lock and return copies, so
 * each read is a consistent snapshot. `shared()` hands out one process-wide client.
 */
#include "platform/analytics/AnalyticsClient.h"

#include "platform/analytics/AnalyticsLog.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/SharedInstance.h"

namespace analytics {
namespace {
constexpr const char* kService = "analytics";

// Gives the name written under "level" in the log. The trailing return is reached only for a value
// outside the enum.
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::error: return "error";
        case LogLevel::warning: return "warning";
        case LogLevel::notice: return "notice";
        case LogLevel::info: return "info";
        case LogLevel::debug: return "debug";
    }
    return "error";
}
}  // namespace

AnalyticsClient& AnalyticsClient::shared() {
    // The factory lambda builds the client with `make_shared` for the function-local static
    // `SharedInstance`.
    static foundation::SharedInstance<AnalyticsClient> instance([] { return std::make_shared<AnalyticsClient>(); });
    return instance.get();
}

void AnalyticsClient::setLogLevel(LogLevel level) {
    {
        std::lock_guard lock(mutex_);
        logLevel_ = level;
        ++calls_;
    }
    // Logging happens after the lock is released, so two threads' log lines may come in a
    // different order than their updates to `calls_`.
    AnalyticsLog::append(kService, "setLogLevel", {{"level", levelName(level)}});
}

void AnalyticsClient::configure() {
    {
        std::lock_guard lock(mutex_);
        configured_ = true;
        ++calls_;
    }
    AnalyticsLog::append(kService, "configure", nlohmann::ordered_json::object());
}

void AnalyticsClient::setAnalyticsCollectionEnabled(bool enabled) {
    {
        std::lock_guard lock(mutex_);
        collectionEnabled_ = enabled;
        ++calls_;
    }
    AnalyticsLog::append(kService, "setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void AnalyticsClient::setUserID(std::optional<std::string> userID) {
    // Built before the move below, because a moved-from `userID` would still hold a value but an
    // emptied string.
    nlohmann::ordered_json arguments = {{"userID", userID ? nlohmann::ordered_json(*userID) : nullptr}};
    {
        std::lock_guard lock(mutex_);
        userID_ = std::move(userID);
        ++calls_;
    }
    AnalyticsLog::append(kService, "setUserID", std::move(arguments));
}

void AnalyticsClient::logEvent(const std::string& name, nlohmann::ordered_json parameters) {
    // `parameters` is copied here because it is moved into `events_` under the lock.
    nlohmann::ordered_json arguments = {{"name", name}, {"parameters", parameters}};
    {
        std::lock_guard lock(mutex_);
        events_.push_back({name, std::move(parameters)});
        // Trims the list to its newest records, so `events()` may not return every event ever
        // logged.
        foundation::keepRecent(events_);
        ++calls_;
    }
    AnalyticsLog::append(kService, "logEvent", std::move(arguments));
}

void AnalyticsClient::setUserProperty(std::optional<std::string> value, const std::string& name) {
    nlohmann::ordered_json arguments = {{"name", name}, {"value", value ? nlohmann::ordered_json(*value) : nullptr}};
    {
        std::lock_guard lock(mutex_);
        // A value sets the property and none erases it; both calls are recorded. For example,
        // setting "a" to "b" and then clearing "a" leaves `properties_` empty, two entries in
        // `propertyCalls_`, and `calls_` raised by 2.
        if (value) {
            properties_[name] = *value;
        } else {
            properties_.erase(name);
        }
        propertyCalls_.push_back({name, std::move(value)});
        foundation::keepRecent(propertyCalls_);
        ++calls_;
    }
    AnalyticsLog::append(kService, "setUserProperty", std::move(arguments));
}

bool AnalyticsClient::isConfigured() const {
    std::lock_guard lock(mutex_);
    return configured_;
}

std::optional<LogLevel> AnalyticsClient::logLevel() const {
    std::lock_guard lock(mutex_);
    return logLevel_;
}

std::optional<bool> AnalyticsClient::isCollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collectionEnabled_;
}

std::optional<std::string> AnalyticsClient::userID() const {
    std::lock_guard lock(mutex_);
    return userID_;
}

std::vector<AnalyticsClient::Event> AnalyticsClient::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<AnalyticsClient::UserProperty> AnalyticsClient::userPropertyCalls() const {
    std::lock_guard lock(mutex_);
    return propertyCalls_;
}

std::map<std::string, std::string> AnalyticsClient::userProperties() const {
    std::lock_guard lock(mutex_);
    return properties_;
}

// Counts every setter call, including repeated ones and clears, but no getter calls.
std::size_t AnalyticsClient::callCount() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace analytics
