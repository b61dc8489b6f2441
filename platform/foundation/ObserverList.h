#pragma once
// A list of observers called synchronously, in registration order, on the notifying thread.
// Registering returns an `Observation` that removes the observer when invalidated or destroyed
// (it may outlive the list); an observer removed while a notification is under way is not called
// for it afterwards. Safe from any thread.
//
// `Observation` is the one observation type of the platform layer: the notification centres, the
// settings store, the audio session and the capture session all hand it out.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace foundation {

class [[nodiscard]] Observation {
public:
    // What an observation is registered with.
    struct Registry {
        virtual ~Registry() = default;
        virtual void remove(std::uint64_t id) = 0;
        virtual bool contains(std::uint64_t id) const = 0;
    };

    Observation() = default;
    Observation(std::weak_ptr<Registry> registry, std::uint64_t id) : registry_(std::move(registry)), id_(id) {}
    Observation(Observation&& other) noexcept
        : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}
    Observation& operator=(Observation&& other) noexcept {
        if (this != &other) {
            invalidate();
            registry_ = std::move(other.registry_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { invalidate(); }

    void invalidate() {
        if (auto registry = registry_.lock()) registry->remove(id_);
        registry_.reset();
        id_ = 0;
    }
    bool isValid() const {
        auto registry = registry_.lock();
        return registry && registry->contains(id_);
    }

private:
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

template <typename... Args>
class ObserverList {
public:
    using Handler = std::function<void(Args...)>;

    ObserverList() : state_(std::make_shared<State>()) {}
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    [[nodiscard]] Observation add(Handler handler) {
        std::lock_guard lock(state_->mutex);
        auto id = state_->nextId++;
        state_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
        return Observation(state_, id);
    }

    void notify(Args... args) const { snapshot()(args...); }

    // The observers registered now, to be notified later (from another queue); one removed in
    // between is skipped, one added in between is not included.
    [[nodiscard]] std::function<void(Args...)> snapshot() const {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> handlers;
        {
            std::lock_guard lock(state_->mutex);
            handlers.assign(state_->handlers.begin(), state_->handlers.end());
        }
        return [state = state_, handlers = std::move(handlers)](Args... args) {
            for (const auto& [id, handler] : handlers) {
                if (!state->contains(id)) continue;
                (*handler)(args...);
            }
        };
    }

    std::size_t size() const {
        std::lock_guard lock(state_->mutex);
        return state_->handlers.size();
    }

private:
    struct State : Observation::Registry {
        mutable std::mutex mutex;
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;

        void remove(std::uint64_t id) override {
            std::shared_ptr<Handler> removed;  // destroyed outside the lock: it may own anything
            std::lock_guard lock(mutex);
            auto it = handlers.find(id);
            if (it == handlers.end()) return;
            removed = std::move(it->second);
            handlers.erase(it);
        }
        bool contains(std::uint64_t id) const override {
            std::lock_guard lock(mutex);
            return handlers.count(id) != 0;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace foundation
