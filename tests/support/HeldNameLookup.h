#pragma once
// A resolver for tests of every network client (foundation::NameLookups): it answers only when the
// test lets it. Header-only.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NameLookups.h"
#include "tests/support/Patience.h"

namespace vantelo::test {

// A resolver that answers only when the test lets it: each lookup waits (at most the tests'
// patience, so that a failing test cannot park a thread for good) until released, then gives
// `answer`.
class HeldNameLookup {
public:
    explicit HeldNameLookup(foundation::NameLookupResult answer) : state_(std::make_shared<State>()) {
        state_->answer = std::move(answer);
        previous_ = foundation::NameLookups::shared().setLookup([state = state_](const std::string& host, const std::string&) {
            std::unique_lock lock(state->mutex);
            state->hosts.push_back(host);
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds), [&] { return state->released; });
            ++state->returned;
            return state->answer;
        });
    }
    ~HeldNameLookup() {
        release();
        foundation::NameLookups::shared().setLookup(previous_);
    }
    HeldNameLookup(const HeldNameLookup&) = delete;
    HeldNameLookup& operator=(const HeldNameLookup&) = delete;

    // Until `count` lookups have started.
    bool waitForLookups(std::size_t count) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds),
                                       [&] { return state_->hosts.size() >= count; });
    }
    std::vector<std::string> hosts() const {
        std::lock_guard lock(state_->mutex);
        return state_->hosts;
    }
    int returned() const {
        std::lock_guard lock(state_->mutex);
        return state_->returned;
    }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> hosts;
        bool released = false;
        int returned = 0;
        foundation::NameLookupResult answer;
    };
    std::shared_ptr<State> state_;
    foundation::NameLookups::Lookup previous_;
};

}  // namespace vantelo::test
