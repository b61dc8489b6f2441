#pragma once
// Notification centres: the default one and private instances (the engine owns one). Delivery is
// synchronous, in registration order, on the posting thread. An observer removed during a
// delivery is not called afterwards; one registered twice is called twice, as on the phone.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ObserverList.h"

namespace foundation {

struct Notification {
    std::string name;
    std::any object;
    std::map<std::string, std::any> userInfo;

    // The object as an integer, when it is one (the engine posts its tick counter).
    std::optional<std::int64_t> intObject() const;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every notification of this centre. The observation unregisters
    // when destroyed or invalidated; it may outlive the centre.
    [[nodiscard]] Observation addObserver(std::string name, Handler handler);

    // Selector-style registration by owner: the handler is skipped once the owner is gone, and
    // removeObserver(owner) removes all of its registrations.
    void addObserver(const std::shared_ptr<const void>& owner, std::string name, Handler handler);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const std::string& name, std::any object = {},
              std::map<std::string, std::any> userInfo = {});

    std::size_t observerCount() const;

private:
    struct OwnedRegistration {
        const void* owner;
        std::weak_ptr<const void> ownerAlive;
        std::string name;
        Observation observation;
    };
    // Takes out the owner registrations that `matches` selects; the caller lets go of them
    // outside the lock, as their handlers may own anything.
    template <typename Matches>
    std::vector<OwnedRegistration> takeOwned(Matches matches);

    ObserverList<const Notification&> observers_;
    mutable std::mutex ownedMutex_;
    std::vector<OwnedRegistration> owned_;
};

}  // namespace foundation
