// The network service follows the path monitor and starts the guide-cache check on every
// transition to online.
#include "vantelo/services/NetworkService.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/network/FakeNetwork.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo {
namespace {

using Status = network::Path::Status;

// Counts log lines reading exactly "We're back online!", the trace each online transition leaves.
// The log adds up over the loop's cases, so the tests compare counts before and after.
class NetworkServiceTest : public ::testing::Test {
protected:
    std::size_t backOnlineCount() const {
        const auto& lines = env.logLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "We're back online!"));
    }

    test::TestEnvironment env;
    network::FakeNetwork network;
};

// A transition is a satisfied status after an unsatisfied one, or as the first report. In U S S U
// S the second S changes nothing, so two checks start.
TEST_F(NetworkServiceTest, ComingOnlineStartsTheCheckOncePerTransition) {
    struct Case {
        const char* what;
        std::vector<Status> updates;
        std::size_t checks;
        bool connected;
    };
    const Case cases[] = {
        {"U S S U S", {Status::unsatisfied, Status::satisfied, Status::satisfied, Status::unsatisfied, Status::satisfied}, 2, true},
        {"S first", {Status::satisfied}, 1, true},
        {"U only", {Status::unsatisfied}, 0, false},
        {"S then U", {Status::satisfied, Status::unsatisfied}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkService service;
        auto before = backOnlineCount();
        // pathChanged is called directly, so no queue stands between a report and the state.
        for (auto status : c.updates) service.pathChanged(network::Path{status});
        EXPECT_EQ(backOnlineCount() - before, c.checks);
        EXPECT_EQ(service.isConnected(), c.connected);
    }
}

TEST_F(NetworkServiceTest, ReportsArriveOnTheNetworkMonitorQueue) {
    auto& service = NetworkService::shared();
    EXPECT_EQ(service.queue->label(), "NetworkMonitor");
    EXPECT_EQ(network.runningMonitorCount(), 1u);
    // Draining first runs whatever the monitor queued when it started; the service is still
    // offline afterwards.
    env.drain();
    EXPECT_FALSE(service.connected);

    network.setStatus(Status::satisfied);
    EXPECT_FALSE(service.connected) << "nothing runs before the queue is drained";
    EXPECT_EQ(service.queue->pendingCount(), 1u);
    env.drain();
    EXPECT_TRUE(service.connected);
    EXPECT_EQ(backOnlineCount(), 1u);

    // Both reports queued before one drain are handled in order. The offline step between them
    // therefore yields a second transition.
    network.setStatus(Status::unsatisfied);
    network.setStatus(Status::satisfied);
    env.drain();
    EXPECT_EQ(backOnlineCount(), 2u);
}

// Destroying the service stops its monitor even though a report is still queued for it.
TEST_F(NetworkServiceTest, AServiceGoneStopsItsMonitor) {
    {
        NetworkService service;
        EXPECT_EQ(network.runningMonitorCount(), 1u);
        network.setStatus(Status::satisfied);
    }
    EXPECT_EQ(network.runningMonitorCount(), 0u);
    env.drain();  // the report queued for the gone service is dropped
    EXPECT_EQ(backOnlineCount(), 0u);
}

}  // namespace
}  // namespace vantelo
