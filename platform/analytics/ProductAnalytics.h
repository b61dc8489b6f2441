#pragma once
// The product-analytics client: initialised with a project token, it identifies the user and
// tracks events with properties and people properties, all passed unchanged. Headless: every
// call is kept in memory for tests and appended to the analytics log in the data folder
// (AnalyticsLog); nothing is sent anywhere, so the flush interval is only recorded. Calls before
// `initialize` are kept too, as a real client would queue them. Safe from any thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace analytics {

class ProductAnalytics {
public:
    struct Settings {
        std::string token;
        bool trackAutomaticEvents = false;
        double flushInterval = 60;  // s
        bool operator==(const Settings&) const = default;
    };
    struct Identity {
        std::string distinctId;
        bool usePeople = false;
        bool operator==(const Identity&) const = default;
    };
    struct Event {
        std::string name;
        nlohmann::ordered_json properties;  // an object, values as the application gave them
        bool operator==(const Event&) const = default;
    };

    static ProductAnalytics& shared();

    ProductAnalytics() = default;
    ProductAnalytics(const ProductAnalytics&) = delete;
    ProductAnalytics& operator=(const ProductAnalytics&) = delete;

    void initialize(const std::string& token, bool trackAutomaticEvents, double flushInterval);
    void identify(const std::string& distinctId, bool usePeople);
    void track(const std::string& event, nlohmann::ordered_json properties);
    void peopleSet(const std::string& property, nlohmann::ordered_json value);

    // Every initialisation (a second one is a fault of the caller, kept visible).
    std::vector<Settings> initializations() const;
    std::optional<Identity> identity() const;
    // The events, in order: the newest ones (foundation/RecentRecords.h).
    std::vector<Event> events() const;
    // Current people properties and, in order, the newest sets.
    nlohmann::ordered_json peopleProperties() const;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> peopleSetCalls() const;

private:
    mutable std::mutex mutex_;
    std::vector<Settings> initializations_;
    std::optional<Identity> identity_;
    std::vector<Event> events_;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> peopleSets_;
    nlohmann::ordered_json people_ = nlohmann::ordered_json::object();
};

}  // namespace analytics
