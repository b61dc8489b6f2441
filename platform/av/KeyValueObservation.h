#pragma once
// The token of an observation: while it lives the observer is called; once it is destroyed or
// invalidated the observer is never called again, not even for reports already queued.
#include <atomic>
#include <memory>

namespace av {

class KeyValueObservation {
public:
    KeyValueObservation() = default;
    explicit KeyValueObservation(std::shared_ptr<std::atomic<bool>> active) : active_(std::move(active)) {}
    KeyValueObservation(KeyValueObservation&&) noexcept = default;
    KeyValueObservation& operator=(KeyValueObservation&& other) noexcept {
        if (this != &other) {
            invalidate();
            active_ = std::move(other.active_);
        }
        return *this;
    }
    KeyValueObservation(const KeyValueObservation&) = delete;
    KeyValueObservation& operator=(const KeyValueObservation&) = delete;
    ~KeyValueObservation() { invalidate(); }

    void invalidate() {
        if (active_) active_->store(false);
        active_.reset();
    }
    bool isValid() const { return active_ && active_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> active_;
};

}  // namespace av
