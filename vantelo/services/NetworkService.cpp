#include "vantelo/services/NetworkService.h"

#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

namespace vantelo {
namespace {

std::mutex handlerMutex;
std::function<void()>& cameOnlineHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void NetworkService::setCameOnlineHandler(std::function<void()> handler) {
    std::lock_guard lock(handlerMutex);
    cameOnlineHandler() = std::move(handler);
}

NetworkService& NetworkService::shared() {
    static foundation::SharedInstance<NetworkService> instance([] { return std::make_shared<NetworkService>(); });
    return instance.get();
}

NetworkService::NetworkService() : queue(foundation::DispatchQueue::make("NetworkMonitor")) {
    monitor.setPathUpdateHandler([this](const network::Path& path) { pathChanged(path); });
    monitor.start(queue);
}

NetworkService::~NetworkService() {
    // Nothing may reach this object once it is gone: the monitor stops before its queue.
    monitor.cancel();
}

void NetworkService::pathChanged(const network::Path& path) {
    bool satisfied = path.status == network::Path::Status::satisfied;
    if (!connected && satisfied) {
        foundation::log("We're back online!");
        std::function<void()> handler;
        {
            std::lock_guard lock(handlerMutex);
            handler = cameOnlineHandler();
        }
        // The refresh runs on the main queue, where the cache's state and its writes live.
        if (handler) foundation::DispatchQueue::main().async(std::move(handler));
    }
    connected = satisfied;
}

}  // namespace vantelo
