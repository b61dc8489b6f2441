#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/DispatchQueue.h"
#include "platform/network/PathMonitor.h"

namespace vantelo {

// Watches whether the device is online, and starts the guide-cache check each time it comes
// online (the first usable network after launch included).
class NetworkService {
public:
    // Created during start-up; the monitor starts on the serial queue "NetworkMonitor".
    static NetworkService& shared();

    NetworkService();
    ~NetworkService();
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;

    // Runs on the "NetworkMonitor" queue for every path the monitor reports.
    void pathChanged(const network::Path& path);

    bool isConnected() const { return connected; }

    // What runs on the main queue each time the device comes online: the guide cache's refresh,
    // which lives in a library above this one and installs itself at start. None: nothing runs.
    static void setCameOnlineHandler(std::function<void()> handler);

    // Written on the "NetworkMonitor" queue, read on the main thread.
    std::atomic<bool> connected{false};
    std::shared_ptr<foundation::DispatchQueue> queue;
    network::PathMonitor monitor;
};

}  // namespace vantelo
