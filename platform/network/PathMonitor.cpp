/*
 * Turns backend reports into path updates delivered on a caller's dispatch queue, dropping
 * repeats. `start` stores the queue in the shared State and builds a backend from the process-wide
 * factory, or the netlink one. It passes the backend a report callback that holds State only
 * weakly. Each report updates `current`; a path that differs from the last one reported is posted
 * as a task. That task checks `cancelled` and the handler again, then runs the handler with its
 * thread recorded. `cancel` sets `cancelled`, waits for that handler call, then stops the backend.
 */
#include "platform/network/PathMonitor.h"

#include <condition_variable>
#include <thread>
#include <utility>

#include "platform/network/NetlinkPathMonitorBackend.h"

namespace network {
namespace {
// Guards the function-local factory below, which every monitor shares; `setBackendFactory` and
// `makeBackend` both take it.
std::mutex factoryMutex;
PathMonitor::BackendFactory& factory() {
    static PathMonitor::BackendFactory f;
    return f;
}
}  // namespace

struct PathMonitor::State {
    std::mutex mutex;
    UpdateHandler handler;
    std::shared_ptr<foundation::DispatchQueue> queue;
    // Empty until the first report, so the first path always differs from it and is posted.
    std::optional<Path> lastReported;
    Path current;
    bool cancelled = false;
    // The handler call under way, if any: `cancel` waits for it so that the owner may go right
    // after, except when the handler itself cancels.
    std::optional<std::thread::id> handlerThread;
    std::condition_variable handlerReturned;
};

PathMonitor::PathMonitor() : state_(std::make_shared<State>()) {}

PathMonitor::~PathMonitor() { cancel(); }

void PathMonitor::setPathUpdateHandler(UpdateHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

void PathMonitor::start(std::shared_ptr<foundation::DispatchQueue> queue) {
    // Held until the backend runs, so that a `cancel` on another thread either comes first (and
    // nothing starts) or stops the backend once it is running.
    std::lock_guard backendLock(backendMutex_);
    {
        std::lock_guard lock(state_->mutex);
        // A null queue, a second start or a start after `cancel` returns without making a backend.
        if (!queue || state_->queue || state_->cancelled) return;
        state_->queue = std::move(queue);
    }
    // The state's mutex is already released here: a report takes it, so a backend that reports
    // from inside `start` would deadlock on it otherwise.
    backend_ = makeBackend();
    std::weak_ptr<State> weak = state_;
    backend_->start([weak](const Path& path) {
        auto state = weak.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->current = path;
        // Reports A, A, B post A and then B; the second A only refreshes `current`.
        if (state->cancelled || state->lastReported == path) return;
        state->lastReported = path;
        state->queue->async([weak, path] {
            auto state = weak.lock();
            if (!state) return;
            UpdateHandler handler;
            {
                std::lock_guard lock(state->mutex);
                // Checked again when the task runs, because `cancel` may have come after the post;
                // this is how queued updates are dropped.
                if (state->cancelled || !state->handler) return;
                // Copied so the handler runs without the mutex held; a handler that calls `cancel`
                // or `setPathUpdateHandler` would otherwise deadlock.
                handler = state->handler;
                state->handlerThread = std::this_thread::get_id();
            }
            // Its destructor clears the running thread and wakes `cancel` however the handler call
            // ends.
            struct Returned {
                State& state;
                ~Returned() {
                    std::lock_guard lock(state.mutex);
                    state.handlerThread.reset();
                    state.handlerReturned.notify_all();
                }
            } returned{*state};
            handler(path);
        });
    });
}

void PathMonitor::cancel() {
    {
        std::unique_lock lock(state_->mutex);
        state_->cancelled = true;
        // Returns at once when no handler is running or when the handler itself is calling
        // `cancel`, which would otherwise wait for itself forever.
        state_->handlerReturned.wait(lock, [&] {
            return !state_->handlerThread || *state_->handlerThread == std::this_thread::get_id();
        });
    }
    std::lock_guard backendLock(backendMutex_);
    // `backend_` is null when `start` never made one.
    if (backend_) backend_->stop();
}

Path PathMonitor::currentPath() const {
    std::lock_guard lock(state_->mutex);
    return state_->current;
}

PathMonitor::BackendFactory PathMonitor::setBackendFactory(BackendFactory f) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(factory(), std::move(f));
}

std::unique_ptr<PathMonitorBackend> PathMonitor::makeBackend() {
    {
        std::lock_guard lock(factoryMutex);
        if (factory()) return factory()();
    }
    return std::make_unique<NetlinkPathMonitorBackend>();
}

}  // namespace network
