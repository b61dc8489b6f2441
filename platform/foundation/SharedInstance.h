#pragma once
// Shared instances ("T::shared()"), created on first use and living for the run. Each registers
// itself so that the test environment can drop them all between tests; a shared instance can also
// be replaced (the engine is, in screenshot mode).
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace foundation {

class SharedInstances {
public:
    static void registerReset(std::function<void()> reset);
    static void resetAll();
};

template <typename T>
class SharedInstance {
public:
    explicit SharedInstance(std::function<std::shared_ptr<T>()> make) : make_(std::move(make)) {
        SharedInstances::registerReset([this] { reset(); });
    }
    T& get() { return *pointer(); }
    std::shared_ptr<T> pointer() {
        std::lock_guard lock(mutex_);
        if (!instance_) instance_ = make_();
        return instance_;
    }
    bool exists() const {
        std::lock_guard lock(mutex_);
        return instance_ != nullptr;
    }
    void replace(std::shared_ptr<T> instance) {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(mutex_);
            old = std::exchange(instance_, std::move(instance));
        }
    }
    void reset() { replace(nullptr); }

private:
    std::function<std::shared_ptr<T>()> make_;
    mutable std::mutex mutex_;
    std::shared_ptr<T> instance_;
};

}  // namespace foundation
