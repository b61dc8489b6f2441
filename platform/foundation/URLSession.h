#pragma once
// An HTTP client session over libcurl. `dataTask` makes a task; `resume` starts it on the
// session's own transfer thread and returns at once. The completion receives the data, the
// response and the error and runs on the session's delegate queue, a named serial queue: a
// thread of its own in the program, a manual executor in tests (drained by the test).
//
// What the session always does: http and https only, redirects followed, certificates and host
// names verified (against the authorities SSL_CERT_FILE and SSL_CERT_DIR name, else the system's),
// names looked up by the lookups every client shares (NameLookups.h), within the request's
// time-out, no proxy for loopback addresses, nothing cached, and no response body above the
// request's `maximumResponseBytes` kept (such a transfer fails with `dataLengthExceedsMaximum`). A transfer that fails (refused,
// timed out, cut) completes with an error and without response; a server's error status is a
// response like any other.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLSessionDataTask.h"

namespace foundation {

class URLSessionEngine;

class URLSession {
public:
    using CompletionHandler = URLSessionDataTask::CompletionHandler;

    // The shared session; its delegate queue is labelled "URLSession.shared".
    static URLSession& shared();

    explicit URLSession(const std::string& delegateQueueLabel);
    // Abandons transfers still running; their completions are not called.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // A suspended task: nothing happens until `resume`.
    std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request, CompletionHandler completionHandler);

    DispatchQueue& delegateQueue() { return *delegateQueue_; }

    // Every request resumed on this session, in order (what a test or a person looks at).
    std::vector<URLRequest> resumedRequests() const;
    // Tasks resumed whose completion has not been handed to the delegate queue yet.
    std::size_t runningTaskCount() const;
    // Waits, at most `timeoutSeconds` of real time, until no more than `stillRunning` tasks run,
    // so that the other completions wait on the delegate queue. False when the time ran out.
    // For tests.
    bool waitUntilIdle(double timeoutSeconds, std::size_t stillRunning = 0) const;

private:
    std::shared_ptr<DispatchQueue> delegateQueue_;
    std::shared_ptr<URLSessionEngine> engine_;
};

}  // namespace foundation
