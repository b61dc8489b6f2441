/*
 * Delivers notifications through one ObserverList whose handlers each check the name themselves,
 * so one list keeps registration order across all names. Owner registrations wrap the handler in a
 * liveness check and also park their Observation in owned_, under ownedMutex_. Taking an entry out
 * of owned_ destroys that Observation, which unregisters the handler. post first drops entries
 * whose owner has expired, then notifies every handler with the same Notification.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace foundation {

// Tries three integer types in turn; any other type, or an empty object, gives nullopt (an object
// holding a short reads as none).
std::optional<std::int64_t> Notification::intObject() const {
    if (auto* v = std::any_cast<std::int64_t>(&object)) return *v;
    if (auto* v = std::any_cast<int>(&object)) return *v;
    if (auto* v = std::any_cast<long>(&object)) return *v;
    return std::nullopt;
}

namespace {
// Every observer sees every post; the name is filtered here so that the list keeps one order.
ObserverList<const Notification&>::Handler forName(std::string name, NotificationCenter::Handler handler) {
    return [name = std::move(name), handler = std::move(handler)](const Notification& notification) {
        if (name.empty() || name == notification.name) handler(notification);
    };
}
}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers torn down at exit may still unregister from it.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

Observation NotificationCenter::addObserver(std::string name, Handler handler) {
    return observers_.add(forName(std::move(name), std::move(handler)));
}

void NotificationCenter::addObserver(const std::shared_ptr<const void>& owner, std::string name, Handler handler) {
    std::weak_ptr<const void> alive = owner;
    // The name is copied here, not moved, because the same name is stored in owned_ below for
    // removeObserver(owner, name).
    auto observation = observers_.add(forName(name, [alive, handler = std::move(handler)](const Notification& n) {
        // Holding the locked pointer keeps the owner alive for the whole call; once it has
        // expired, the handler is skipped until post drops it.
        if (auto keep = alive.lock()) handler(n);
    }));
    std::lock_guard lock(ownedMutex_);
    // The raw address is the key removeObserver matches on, while the weak pointer is what tells
    // post that the owner is gone.
    owned_.push_back({owner.get(), alive, std::move(name), std::move(observation)});
}

template <typename Matches>
std::vector<NotificationCenter::OwnedRegistration> NotificationCenter::takeOwned(Matches matches) {
    std::vector<OwnedRegistration> taken;
    std::lock_guard lock(ownedMutex_);
    // Non-matching entries stay at the front in their order; the matching tail is moved out and
    // erased.
    auto kept = std::stable_partition(owned_.begin(), owned_.end(), [&](const auto& r) { return !matches(r); });
    std::move(kept, owned_.end(), std::back_inserter(taken));
    owned_.erase(kept, owned_.end());
    return taken;
}

void NotificationCenter::removeObserver(const void* owner) {
    // The discarded result is destroyed only after takeOwned has released ownedMutex_, so each
    // Observation unregisters its handler outside that lock.
    takeOwned([owner](const OwnedRegistration& r) { return r.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    takeOwned([&](const OwnedRegistration& r) { return r.owner == owner && r.name == name; });
}

void NotificationCenter::post(const std::string& name, std::any object, std::map<std::string, std::any> userInfo) {
    // Registrations of owners that are gone are dropped here rather than delivered.
    takeOwned([](const OwnedRegistration& r) { return r.ownerAlive.expired(); });
    observers_.notify(Notification{name, std::move(object), std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(ownedMutex_);
    // Expired owners' handlers stay registered until the next post or removal, so they are left
    // out of the count: three handlers with one owner gone give 2.
    auto gone = std::count_if(owned_.begin(), owned_.end(), [](const auto& r) { return r.ownerAlive.expired(); });
    return observers_.size() - static_cast<std::size_t>(gone);
}

}  // namespace foundation
