#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace foundation {

std::optional<std::int64_t> Notification::intObject() const {
    if (auto* v = std::any_cast<std::int64_t>(&object)) return *v;
    if (auto* v = std::any_cast<int>(&object)) return *v;
    if (auto* v = std::any_cast<long>(&object)) return *v;
    return std::nullopt;
}

struct NotificationCenter::Token::State {
    struct Entry {
        std::uint64_t id;
        std::string name;
        NotificationCenter::Handler handler;
        const void* owner = nullptr;
        std::weak_ptr<const void> ownerAlive;
        bool hasOwner = false;
        std::atomic<bool> removed{false};
    };
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto it = std::find_if(entries.begin(), entries.end(), [id](auto& e) { return e->id == id; });
        if (it == entries.end()) return;
        (*it)->removed = true;
        entries.erase(it);
    }
};

NotificationCenter::Token::Token(Token&& other) noexcept
    : center_(std::move(other.center_)), id_(std::exchange(other.id_, 0)) {}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        remove();
        center_ = std::move(other.center_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

NotificationCenter::Token::~Token() { remove(); }

void NotificationCenter::Token::remove() {
    if (id_ == 0) return;
    if (auto state = center_.lock()) state->remove(id_);
    id_ = 0;
    center_.reset();
}

bool NotificationCenter::Token::isActive() const { return id_ != 0 && !center_.expired(); }

namespace {
std::shared_ptr<NotificationCenter::Token::State::Entry> makeEntry(std::uint64_t id, std::string name,
                                                                NotificationCenter::Handler handler) {
    auto entry = std::make_shared<NotificationCenter::Token::State::Entry>();
    entry->id = id;
    entry->name = std::move(name);
    entry->handler = std::move(handler);
    return entry;
}
}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers torn down at exit may still unregister from it.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<Token::State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Handler handler) {
    std::lock_guard lock(state_->mutex);
    auto entry = makeEntry(state_->nextId++, std::move(name), std::move(handler));
    auto id = entry->id;
    state_->entries.push_back(std::move(entry));
    return Token(state_, id);
}

void NotificationCenter::addObserver(const std::shared_ptr<const void>& owner, std::string name, Handler handler) {
    std::lock_guard lock(state_->mutex);
    auto entry = makeEntry(state_->nextId++, std::move(name), std::move(handler));
    entry->owner = owner.get();
    entry->ownerAlive = owner;
    entry->hasOwner = true;
    state_->entries.push_back(std::move(entry));
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->entries, [owner](auto& e) {
        if (e->owner != owner) return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->entries, [&](auto& e) {
        if (e->owner != owner || e->name != name) return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::post(const std::string& name, std::any object, std::map<std::string, std::any> userInfo) {
    Notification notification{name, std::move(object), std::move(userInfo)};
    std::vector<std::shared_ptr<Token::State::Entry>> snapshot;
    {
        std::lock_guard lock(state_->mutex);
        // Entries of owners that are gone are dropped here rather than delivered.
        std::erase_if(state_->entries, [](auto& e) { return e->hasOwner && e->ownerAlive.expired(); });
        for (auto& e : state_->entries)
            if (e->name.empty() || e->name == name) snapshot.push_back(e);
    }
    for (auto& entry : snapshot) {
        if (entry->removed) continue;
        if (entry->hasOwner) {
            auto alive = entry->ownerAlive.lock();
            if (!alive) continue;
            entry->handler(notification);
        } else {
            entry->handler(notification);
        }
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                   [](auto& e) { return !(e->hasOwner && e->ownerAlive.expired()); }));
}

}  // namespace foundation
