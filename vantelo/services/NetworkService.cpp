#include "vantelo/services/NetworkService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

namespace vantelo {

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
        // The guide cache is checked here (WebArchiveService::shared().updateGuidesCacheIfNeeded())
        // once the guide cache exists.
    }
    connected = satisfied;
}

}  // namespace vantelo
