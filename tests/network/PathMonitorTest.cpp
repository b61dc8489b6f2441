// The path monitor: reports on its queue, only changes, nothing after cancel; and the netlink
// backend's decision on the kernel's link and route tables.
#include "platform/network/PathMonitor.h"

#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "platform/network/FakeNetwork.h"
#include "platform/network/NetlinkPathMonitorBackend.h"
#include "tests/support/AtOnce.h"
#include "tests/support/Patience.h"
#include "tests/support/TestEnvironment.h"

namespace network {
namespace {

using Status = Path::Status;
using Bytes = std::vector<std::uint8_t>;

// Appends one netlink message: header, fixed part, then (type, int) attributes.
template <typename Fixed>
void appendMessage(Bytes& out, std::uint16_t type, const Fixed& fixed,
                   const std::vector<std::pair<std::uint16_t, int>>& attributes = {}) {
    // Messages are appended back to back; start marks where this one begins.
    std::size_t start = out.size();
    // nlmsg_len counts header, fixed part and each attribute padded to alignment; e.g. two int
    // attributes add 2 × RTA_SPACE(4) = 16 bytes.
    std::size_t length = NLMSG_LENGTH(sizeof(Fixed)) + attributes.size() * RTA_SPACE(sizeof(int));
    // The buffer grows by the aligned length, zero-filling the padding, so a following message
    // starts on an alignment boundary while the header keeps the unaligned length.
    out.resize(start + NLMSG_ALIGN(length));
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(length);
    header.nlmsg_type = type;
    std::memcpy(out.data() + start, &header, sizeof header);
    // The fixed part sits right after the aligned header, where NLMSG_DATA looks for it.
    std::memcpy(out.data() + start + NLMSG_LENGTH(0), &fixed, sizeof fixed);
    std::size_t offset = start + NLMSG_LENGTH(sizeof(Fixed));
    for (auto [attributeType, value] : attributes) {
        rtattr attribute{};
        // Each attribute is its own header plus one int; offset then moves by the padded size.
        attribute.rta_len = RTA_LENGTH(sizeof(int));
        attribute.rta_type = attributeType;
        std::memcpy(out.data() + offset, &attribute, sizeof attribute);
        std::memcpy(out.data() + offset + RTA_LENGTH(0), &value, sizeof value);
        offset += RTA_SPACE(sizeof(int));
    }
}

// Builds an RTM_NEWLINK dump with one ifinfomsg per (index, flags) pair and no attributes.
Bytes links(const std::vector<std::pair<int, unsigned>>& indexAndFlags) {
    Bytes out;
    for (auto [index, flags] : indexAndFlags) {
        ifinfomsg info{};
        info.ifi_index = index;
        info.ifi_flags = flags;
        appendMessage(out, RTM_NEWLINK, info);
    }
    return out;
}

// The defaults describe a usable default route: prefix length 0, unicast, main table, leaving
// through interface 2.
struct Route {
    unsigned char destinationLength = 0;
    unsigned char type = RTN_UNICAST;
    int table = RT_TABLE_MAIN;
    int interface = 2;
    unsigned flags = 0;
};

Bytes routes(const std::vector<Route>& list) {
    Bytes out;
    for (const auto& route : list) {
        rtmsg message{};
        message.rtm_family = AF_INET;
        message.rtm_dst_len = route.destinationLength;
        message.rtm_type = route.type;
        // rtm_table is one byte, so a table id of 256 or more is written there as RT_TABLE_UNSPEC
        // and carried in full only by the RTA_TABLE attribute.
        message.rtm_table = static_cast<unsigned char>(route.table < 256 ? route.table : static_cast<int>(RT_TABLE_UNSPEC));
        message.rtm_flags = route.flags;
        // Every route carries RTA_TABLE and RTA_OIF, giving evaluate the full table id and the
        // outgoing interface.
        appendMessage(out, RTM_NEWROUTE, message, {{RTA_TABLE, route.table}, {RTA_OIF, route.interface}});
    }
    return out;
}

TEST(NetlinkPathMonitorTest, OnlineMeansADefaultRouteThroughAUsableLink) {
    // A link counts as usable only with both UP and RUNNING; the "link down" case sets IFF_UP
    // alone.
    const unsigned up = IFF_UP | IFF_RUNNING;
    // Interface 1 is the loopback; interface 2 is the one the default Route leaves through.
    const auto ethernetUp = links({{1, up | IFF_LOOPBACK}, {2, up}});
    const auto defaultRoute = routes({{}});
    // Drops the last four bytes, cutting the final attribute short while nlmsg_len still claims
    // them.
    const Bytes truncated(defaultRoute.begin(), defaultRoute.end() - 4);
    struct Case {
        const char* what;
        Bytes links;
        Bytes routes;
        Status expected;
    };
    // Each case breaks one condition of being online; "second route usable" makes the scan pass a
    // subnet route and a route through the unlisted interface 3 before reaching the plain default.
    const Case cases[] = {
        {"default route, link up", ethernetUp, routes({{}}), Status::satisfied},
        {"no routes", ethernetUp, {}, Status::unsatisfied},
        {"only a subnet route", ethernetUp, routes({{24}}), Status::unsatisfied},
        {"link down", links({{2, IFF_UP}}), routes({{}}), Status::unsatisfied},
        {"route marked link-down", ethernetUp, routes({{0, RTN_UNICAST, RT_TABLE_MAIN, 2, RTNH_F_LINKDOWN}}),
         Status::unsatisfied},
        {"default through the loopback", ethernetUp, routes({{0, RTN_UNICAST, RT_TABLE_MAIN, 1}}), Status::unsatisfied},
        {"unreachable default", ethernetUp, routes({{0, RTN_UNREACHABLE}}), Status::unsatisfied},
        {"another table", ethernetUp, routes({{0, RTN_UNICAST, 1000}}), Status::unsatisfied},
        {"second route usable", ethernetUp, routes({{24}, {0, RTN_UNICAST, RT_TABLE_MAIN, 3}, {}}), Status::satisfied},
        {"truncated dump", ethernetUp, truncated, Status::unsatisfied},
        {"garbage", Bytes{1, 2, 3}, Bytes(64, 0xFF), Status::unsatisfied},
    };
    for (const auto& c : cases) {
        // evaluate is static and takes raw dumps, so the decision is tested without any socket.
        EXPECT_EQ(NetlinkPathMonitorBackend::evaluate(c.links, c.routes).status, c.expected) << c.what;
    }
}

TEST(NetlinkPathMonitorTest, TheRealBackendReportsTheCurrentPathOnceStartedAndStopsCleanly) {
    NetlinkPathMonitorBackend backend;
    std::mutex mutex;
    std::condition_variable reported;
    std::vector<Path> paths;
    // The callback may run on a backend thread, so paths is guarded by the mutex and waited on
    // through the condition variable.
    backend.start([&](const Path& path) {
        std::lock_guard lock(mutex);
        paths.push_back(path);
        reported.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // Waits up to the shared patience limit for a first report rather than sleeping a fixed
        // time.
        ASSERT_TRUE(reported.wait_for(lock, std::chrono::duration<double>(vantelo::test::kPatienceSeconds), [&] { return !paths.empty(); }));
        // The first report must equal a fresh reading of the current path, which assumes the
        // host's network does not change in between.
        EXPECT_EQ(paths.front(), NetlinkPathMonitorBackend::currentPath());
    }
    backend.stop();
    // A second stop on an already stopped backend must return normally.
    backend.stop();
}

class PathMonitorTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment env;
    FakeNetwork network;
    // The queue runs handlers only when the test drains it, keeping every report under the test's
    // control.
    std::shared_ptr<foundation::DispatchQueue> queue = foundation::DispatchQueue::make("PathMonitorTest");
    std::vector<Status> seen;
};

TEST_F(PathMonitorTest, ReportsTheCurrentPathThenOnlyChangesOnItsQueue) {
    PathMonitor monitor;
    monitor.setPathUpdateHandler([this](const Path& path) { seen.push_back(path.status); });
    monitor.start(queue);
    // Four changes with a repeated satisfied; the repeat must not produce a report.
    for (auto status : {Status::unsatisfied, Status::satisfied, Status::satisfied, Status::unsatisfied}) {
        network.setStatus(status);
    }
    // Nothing is delivered before draining, yet currentPath already holds the last status.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(monitor.currentPath().status, Status::unsatisfied);
    queue->drain();
    // The duplicate satisfied is dropped, leaving three reports in order.
    EXPECT_EQ(seen, (std::vector<Status>{Status::unsatisfied, Status::satisfied, Status::unsatisfied}));
}

TEST_F(PathMonitorTest, NothingArrivesAfterCancelNotEvenWhatWasQueued) {
    network.setStatus(Status::satisfied);
    PathMonitor monitor;
    monitor.setPathUpdateHandler([this](const Path& path) { seen.push_back(path.status); });
    monitor.start(queue);
    network.setStatus(Status::unsatisfied);
    // Cancelling before the drain must also discard the report already queued for the change to
    // unsatisfied.
    monitor.cancel();
    network.setStatus(Status::satisfied);
    queue->drain();
    EXPECT_TRUE(seen.empty());
    // Cancel stops the backend too, which the fake counts.
    EXPECT_EQ(network.runningMonitorCount(), 0u);
    monitor.start(queue);  // a cancelled monitor stays cancelled
    EXPECT_EQ(network.runningMonitorCount(), 0u);
}

TEST_F(PathMonitorTest, StartAndCancelOnTwoThreadsLeaveNoBackendRunning) {
    // Two hundred rounds race start against cancel; whichever runs first, no backend may be left
    // running.
    for (int round = 0; round < 200; ++round) {
        PathMonitor monitor;
        vantelo::test::atOnce([&] { monitor.start(queue); }, [&] { monitor.cancel(); });
        ASSERT_EQ(network.runningMonitorCount(), 0u) << "round " << round;
    }
    queue->drain();
}

// The handler's owner (the network service) is destroyed as soon as `cancel` returns, from another
// thread than the monitor's queue: a handler call under way must have returned by then, and a
// handler that cancels its own monitor must not wait for itself.
class PathMonitorThreadTest : public ::testing::Test {
protected:
    // These tests need real threads, so queues run on their own instead of waiting for a drain;
    // manual mode is restored for the other tests.
    PathMonitorThreadTest() { foundation::DispatchQueue::setManualMode(false); }
    ~PathMonitorThreadTest() override { foundation::DispatchQueue::setManualMode(true); }

    vantelo::test::TestEnvironment env;
    // Starting satisfied means start reports at once, so the handler runs without any change being
    // made.
    FakeNetwork network{Status::satisfied};
    PathMonitor monitor;
};

TEST_F(PathMonitorThreadTest, CancelReturnsOnlyOnceAHandlerCallUnderWayHasReturned) {
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> handlerReturned{false};
    // The handler signals entry, then blocks until released, and records when it has returned.
    monitor.setPathUpdateHandler([&, released = release.get_future().share()](const Path&) {
        entered.set_value();
        released.wait();
        handlerReturned = true;
    });
    monitor.start(foundation::DispatchQueue::make("PathMonitorThreadTest"));
    entered.get_future().wait();

    std::atomic<bool> cancelling{false};
    bool returnedFirst = false;
    std::thread canceller([&] {
        cancelling = true;
        monitor.cancel();
        returnedFirst = handlerReturned;
    });
    while (!cancelling) std::this_thread::yield();
    release.set_value();
    canceller.join();
    // cancel must not have returned before the handler finished.
    EXPECT_TRUE(returnedFirst);
}

TEST_F(PathMonitorThreadTest, AHandlerMayCancelItsOwnMonitor) {
    std::promise<void> done;
    monitor.setPathUpdateHandler([&](const Path&) {
        // Cancelling from inside the handler on the monitor's queue; cancel must not wait for this
        // very call, or it would deadlock.
        monitor.cancel();
        done.set_value();
    });
    monitor.start(foundation::DispatchQueue::make("PathMonitorThreadTest"));
    done.get_future().wait();
    // By the time done is set cancel has returned, so the backend must already be gone.
    EXPECT_EQ(network.runningMonitorCount(), 0u);
}

}  // namespace
}  // namespace network
