#pragma once
// One request of a URL session. Made suspended by `URLSession::dataTask`; `resume` starts it
// (once; later calls do nothing), `cancel` stops it and completes it with `URLError::cancelled`.
// Safe from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLRequest.h"

namespace foundation {

class URLSessionEngine;

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    using CompletionHandler = std::function<void(std::optional<Data> data, std::optional<HTTPURLResponse> response,
                                                 std::optional<URLError> error)>;
    enum class State { suspended, running, canceling, completed };

    URLSessionDataTask(std::weak_ptr<URLSessionEngine> engine, URLRequest request, CompletionHandler completion);
    URLSessionDataTask(const URLSessionDataTask&) = delete;
    URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;

    const URLRequest& originalRequest() const { return request_; }
    State state() const { return state_; }

    void resume();
    void cancel();

private:
    friend class URLSessionEngine;

    std::weak_ptr<URLSessionEngine> engine_;
    URLRequest request_;
    CompletionHandler completion_;
    std::atomic<State> state_{State::suspended};
    // Set when resumed, on the caller's thread: the engine's number for the transfer, the main
    // run loop's time, and the authorities named by OpenSSL's variables (empty: the system's).
    std::uint64_t transferId_ = 0;
    Nanoseconds resumedAt_{0};
    std::uint64_t lookupDeadline_ = 0;  // the main run loop's task that ends a lookup too long
    std::string trustFile_;
    std::string trustFolder_;
};

}  // namespace foundation
