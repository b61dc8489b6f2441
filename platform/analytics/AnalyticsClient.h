#pragma once
// The analytics part of the analytics and crash-reporting SDK: its set-up (log level, configure),
// the collection switch, the user identifier, events with parameters and user properties.
// Headless: every call is kept in memory, in order, for tests, and appended to the analytics log
// in the data folder (AnalyticsLog). Parameter values arrive already converted by the caller
// (numbers or texts); nothing is sent anywhere. Safe from any thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace analytics {

enum class LogLevel { error, warning, notice, info, debug };

class AnalyticsClient {
public:
    struct Event {
        std::string name;
        nlohmann::ordered_json parameters;  // an object: name → number or text
        bool operator==(const Event&) const = default;
    };
    struct UserProperty {
        std::string name;
        std::optional<std::string> value;  // none clears the property
        bool operator==(const UserProperty&) const = default;
    };

    static AnalyticsClient& shared();

    AnalyticsClient() = default;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void setLogLevel(LogLevel level);
    void configure();
    void setAnalyticsCollectionEnabled(bool enabled);
    void setUserID(std::optional<std::string> userID);
    void logEvent(const std::string& name, nlohmann::ordered_json parameters);
    void setUserProperty(std::optional<std::string> value, const std::string& name);

    bool isConfigured() const;
    std::optional<LogLevel> logLevel() const;
    // None until the application switches it (the SDK's own default then applies).
    std::optional<bool> isCollectionEnabled() const;
    std::optional<std::string> userID() const;
    // The events and the user-property calls, in order: the newest ones (foundation/RecentRecords.h).
    std::vector<Event> events() const;
    std::vector<UserProperty> userPropertyCalls() const;
    // The current value of each user property.
    std::map<std::string, std::string> userProperties() const;
    // How many calls of any kind arrived (a test of "untouched" checks for zero).
    std::size_t callCount() const;

private:
    mutable std::mutex mutex_;
    bool configured_ = false;
    std::optional<LogLevel> logLevel_;
    std::optional<bool> collectionEnabled_;
    std::optional<std::string> userID_;
    std::vector<Event> events_;
    std::vector<UserProperty> propertyCalls_;
    std::map<std::string, std::string> properties_;
    std::size_t calls_ = 0;
};

}  // namespace analytics
