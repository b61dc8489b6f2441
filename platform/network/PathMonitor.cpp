#include "platform/network/PathMonitor.h"

#include <utility>

#include "platform/network/NetlinkPathMonitorBackend.h"

namespace network {
namespace {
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
    std::optional<Path> lastReported;
    Path current;
    bool cancelled = false;
};

PathMonitor::PathMonitor() : state_(std::make_shared<State>()) {}

PathMonitor::~PathMonitor() { cancel(); }

void PathMonitor::setPathUpdateHandler(UpdateHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

void PathMonitor::start(std::shared_ptr<foundation::DispatchQueue> queue) {
    {
        std::lock_guard lock(state_->mutex);
        if (!queue || state_->queue || state_->cancelled) return;
        state_->queue = std::move(queue);
    }
    backend_ = makeBackend();
    std::weak_ptr<State> weak = state_;
    backend_->start([weak](const Path& path) {
        auto state = weak.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->current = path;
        if (state->cancelled || state->lastReported == path) return;
        state->lastReported = path;
        state->queue->async([weak, path] {
            auto state = weak.lock();
            if (!state) return;
            UpdateHandler handler;
            {
                std::lock_guard lock(state->mutex);
                if (state->cancelled) return;
                handler = state->handler;
            }
            if (handler) handler(path);
        });
    });
}

void PathMonitor::cancel() {
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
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
