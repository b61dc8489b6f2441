#pragma once
// The Linux path monitor: the device is online while the main routing table has a default route
// (IPv4 or IPv6) through a link that is up, running and not the loopback. A thread listens to the
// kernel's link and route announcements and reads both tables again after each one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/network/PathMonitorBackend.h"

namespace network {

class NetlinkPathMonitorBackend final : public PathMonitorBackend {
public:
    NetlinkPathMonitorBackend() = default;
    ~NetlinkPathMonitorBackend() override;

    void start(Report report) override;
    void stop() override;

    // The decision on dumps of the link table (RTM_NEWLINK messages) and of the routing table
    // (RTM_NEWROUTE messages), each the bytes of netlink messages as the kernel sends them.
    // Malformed or truncated messages are skipped.
    static Path evaluate(const std::vector<std::uint8_t>& linkDump, const std::vector<std::uint8_t>& routeDump);
    // Reads both tables now; unsatisfied when they cannot be read.
    static Path currentPath();

private:
    void run(Report report, int subscription);

    std::mutex mutex_;
    std::thread thread_;
    int wakeFd_ = -1;
};

}  // namespace network
