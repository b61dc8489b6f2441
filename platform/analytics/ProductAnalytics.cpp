/*
 * Each of the four recording calls first stores its arguments under mutex_ and then, with the lock
 * released, appends them to the analytics log, so file writes never hold up the getters. Events
 * and people-property sets are trimmed to their newest entries by keepRecent. Initializations keep
 * every call, and identify replaces the previous identity. Getters return copies taken under the
 * lock.
 */
#include "platform/analytics/ProductAnalytics.h"

#include "platform/analytics/AnalyticsLog.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/SharedInstance.h"

namespace analytics {
namespace {
constexpr const char* kProductAnalyticsService = "product-analytics";
}

ProductAnalytics& ProductAnalytics::shared() {
    static foundation::SharedInstance<ProductAnalytics> instance([] { return std::make_shared<ProductAnalytics>(); });
    return instance.get();
}

void ProductAnalytics::initialize(const std::string& token, bool trackAutomaticEvents, double flushInterval) {
    {
        std::lock_guard lock(mutex_);
        initializations_.push_back({token, trackAutomaticEvents, flushInterval});
    }
    // The token identifies the project; it is no secret, but the log need not repeat it whole.
    std::string shown = token.size() > 8 ? token.substr(0, 4) + "…" + token.substr(token.size() - 4) : token;
    // The logged token is shortened when longer than 8 characters to its first and last four, e.g.
    // "abcdefghij12" becomes "abcd…ij12"; shorter tokens are logged whole. The in-memory record
    // keeps the full token.
    AnalyticsLog::append(kProductAnalyticsService, "initialize",
                         {{"token", shown}, {"trackAutomaticEvents", trackAutomaticEvents}, {"flushInterval", flushInterval}});
}

void ProductAnalytics::identify(const std::string& distinctId, bool usePeople) {
    {
        std::lock_guard lock(mutex_);
        identity_ = Identity{distinctId, usePeople};
    }
    AnalyticsLog::append(kProductAnalyticsService, "identify", {{"distinctId", distinctId}, {"usePeople", usePeople}});
}

void ProductAnalytics::track(const std::string& event, nlohmann::ordered_json properties) {
    // arguments takes its copy of properties before they are moved into events_. Reversing the two
    // steps would log a moved-from value.
    nlohmann::ordered_json arguments = {{"event", event}, {"properties", properties}};
    {
        std::lock_guard lock(mutex_);
        events_.push_back({event, std::move(properties)});
        foundation::keepRecent(events_);
    }
    AnalyticsLog::append(kProductAnalyticsService, "track", std::move(arguments));
}

void ProductAnalytics::peopleSet(const std::string& property, nlohmann::ordered_json value) {
    nlohmann::ordered_json arguments = {{"property", property}, {"value", value}};
    {
        std::lock_guard lock(mutex_);
        // people_ keeps only the latest value per property, while peopleSets_ keeps each call.
        // value is copied here because it is moved on the next line.
        people_[property] = value;
        peopleSets_.emplace_back(property, std::move(value));
        foundation::keepRecent(peopleSets_);
    }
    AnalyticsLog::append(kProductAnalyticsService, "peopleSet", std::move(arguments));
}

std::vector<ProductAnalytics::Settings> ProductAnalytics::initializations() const {
    std::lock_guard lock(mutex_);
    return initializations_;
}

std::optional<ProductAnalytics::Identity> ProductAnalytics::identity() const {
    std::lock_guard lock(mutex_);
    return identity_;
}

std::vector<ProductAnalytics::Event> ProductAnalytics::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

nlohmann::ordered_json ProductAnalytics::peopleProperties() const {
    std::lock_guard lock(mutex_);
    return people_;
}

std::vector<std::pair<std::string, nlohmann::ordered_json>> ProductAnalytics::peopleSetCalls() const {
    std::lock_guard lock(mutex_);
    return peopleSets_;
}

}  // namespace analytics
