#pragma once
// Watches whether the device is online, on all interfaces. `start(queue)` begins watching: the
// update handler runs on that queue with the current path first and then with each path that
// differs from the last one reported. `cancel` stops it; nothing is delivered afterwards, also
// not what was already queued, and a handler call under way on another thread has returned when
// `cancel` returns (so the handler's owner may be destroyed right after).
//
// The reports come from a backend: by default the routing table, watched through netlink
// (online = a default route whose link is up); tests install a FakeNetwork instead.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/DispatchQueue.h"
#include "platform/network/Path.h"
#include "platform/network/PathMonitorBackend.h"

namespace network {

class PathMonitor {
public:
    using UpdateHandler = std::function<void(const Path&)>;
    using BackendFactory = std::function<std::unique_ptr<PathMonitorBackend>()>;

    PathMonitor();
    ~PathMonitor();
    PathMonitor(const PathMonitor&) = delete;
    PathMonitor& operator=(const PathMonitor&) = delete;

    // Set before `start`.
    void setPathUpdateHandler(UpdateHandler handler);
    // The monitor holds the queue until it is destroyed. A second start does nothing.
    void start(std::shared_ptr<foundation::DispatchQueue> queue);
    void cancel();

    // The last path reported by the backend (unsatisfied before the first report).
    Path currentPath() const;

    // Which backend monitors made from now on use; nullptr restores the netlink one. Returns the
    // factory it replaces, so that fakes can nest.
    static BackendFactory setBackendFactory(BackendFactory factory);
    static std::unique_ptr<PathMonitorBackend> makeBackend();

private:
    struct State;
    std::shared_ptr<State> state_;
    // Guards backend_ between `start` and `cancel` on different threads. Never held while
    // waiting for a handler: the backend's reports take only the state's mutex.
    std::mutex backendMutex_;
    std::unique_ptr<PathMonitorBackend> backend_;
};

}  // namespace network
