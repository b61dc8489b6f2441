#pragma once
// A scripted network for tests. While a FakeNetwork exists, every path monitor started takes its
// reports from it instead of the routing table: `setStatus` reports a path to each running
// monitor (on the monitor's queue, which the test drains). A monitor started while the fake is
// offline first reports unsatisfied, as a real one reports the current path.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/network/Path.h"
#include "platform/network/PathMonitorBackend.h"

namespace network {

class FakeNetwork {
public:
    explicit FakeNetwork(Path::Status initial = Path::Status::unsatisfied);
    ~FakeNetwork();
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    void setStatus(Path::Status status);
    Path::Status status() const;
    // Monitors started and not yet cancelled.
    std::size_t runningMonitorCount() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::function<std::unique_ptr<PathMonitorBackend>()> previousFactory_;
};

}  // namespace network
