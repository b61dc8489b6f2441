/*
 * Ties a named delegate queue to a transfer engine that posts completions onto it; making tasks
 * and the test queries are passed on to the engine.
 */
#include "platform/foundation/URLSession.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/URLSessionEngine.h"

namespace foundation {

URLSession& URLSession::shared() {
    // Built on the first call and registered with SharedInstances, so a reset between tests drops
    // it and the next call builds a fresh session.
    static SharedInstance<URLSession> instance([] { return std::make_shared<URLSession>("URLSession.shared"); });
    return instance.get();
}

// The queue is declared before the engine, so it exists when the engine takes a reference to it.
URLSession::URLSession(const std::string& delegateQueueLabel)
    : delegateQueue_(DispatchQueue::make(delegateQueueLabel)),
      engine_(std::make_shared<URLSessionEngine>(*delegateQueue_)) {}

URLSession::~URLSession() {
    // The transfer thread stops before the queue it posts to goes away.
    engine_->shutdown();
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(URLRequest request, CompletionHandler completionHandler) {
    return std::make_shared<URLSessionDataTask>(engine_, std::move(request), std::move(completionHandler));
}

std::vector<URLRequest> URLSession::resumedRequests() const { return engine_->resumedRequests(); }
std::size_t URLSession::runningTaskCount() const { return engine_->runningTaskCount(); }
bool URLSession::waitUntilIdle(double timeoutSeconds, std::size_t stillRunning) const {
    return engine_->waitUntilIdle(timeoutSeconds, stillRunning);
}

}  // namespace foundation
