/*
 * Moves a data task between states with atomic compare-and-swap and hands it to the engine, if the
 * session's engine still exists.
 */
#include "platform/foundation/URLSessionDataTask.h"

#include "platform/foundation/URLSessionEngine.h"

namespace foundation {

URLSessionDataTask::URLSessionDataTask(std::weak_ptr<URLSessionEngine> engine, URLRequest request,
                                       CompletionHandler completion)
    : engine_(std::move(engine)), request_(std::move(request)), completion_(std::move(completion)) {}

void URLSessionDataTask::resume() {
    auto expected = State::suspended;
    // Only a suspended task starts, so two racing resumes start at most one transfer; cancel
    // likewise acts only on a running task.
    if (!state_.compare_exchange_strong(expected, State::running)) return;
    if (auto engine = engine_.lock()) engine->resume(shared_from_this());
}

void URLSessionDataTask::cancel() {
    auto expected = State::running;
    if (!state_.compare_exchange_strong(expected, State::canceling)) return;
    if (auto engine = engine_.lock()) engine->cancel(shared_from_this());
}

}  // namespace foundation
