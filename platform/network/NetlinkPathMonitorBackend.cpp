/*
 * Decides whether the device is online from two netlink dumps, one of the link table and one of
 * the routing table, and keeps a thread watching the kernel's announcements. start opens a
 * non-blocking socket subscribed to link and route groups plus an eventfd, then runs run() on a
 * thread. run reports once, then polls both descriptors, drains each batch of announcements and
 * dumps both tables again through currentPath. stop writes to the eventfd to wake the poll, joins
 * the thread and closes the eventfd; mutex_ keeps start and stop from overlapping.
 */
#include "platform/network/NetlinkPathMonitorBackend.h"

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/foundation/Log.h"

namespace network {
namespace {

// Walks the netlink messages in `bytes`, calling `visit` with each message's header; stops at a
// message whose length does not fit.
template <typename Visit>
void forEachMessage(const std::vector<std::uint8_t>& bytes, Visit visit) {
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= bytes.size()) {
        nlmsghdr header;
        std::memcpy(&header, bytes.data() + offset, sizeof header);
        // A length shorter than the header would never advance the offset, and one past the end
        // would read beyond the buffer, so both end the walk.
        if (header.nlmsg_len < sizeof(nlmsghdr) || offset + header.nlmsg_len > bytes.size()) return;
        visit(header, bytes.data() + offset);
        // Messages are 4-byte aligned: a 17-byte message advances the offset by 20.
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
}

// Walks the attributes in [begin, end), calling `visit(type, payload, payloadLength)`.
template <typename Visit>
void forEachAttribute(const std::uint8_t* begin, const std::uint8_t* end, Visit visit) {
    while (begin + sizeof(rtattr) <= end) {
        rtattr attribute;
        std::memcpy(&attribute, begin, sizeof attribute);
        // Same guard for attributes: a zero length would loop forever, an overlong one would
        // overrun the message.
        if (attribute.rta_len < sizeof(rtattr) || begin + attribute.rta_len > end) return;
        visit(attribute.rta_type, begin + RTA_LENGTH(0), static_cast<std::size_t>(attribute.rta_len - RTA_LENGTH(0)));
        begin += RTA_ALIGN(attribute.rta_len);
    }
}

int readInt(const std::uint8_t* payload, std::size_t length) {
    int value = 0;
    // A payload shorter than an int yields 0 instead of reading past it.
    if (length >= sizeof value) std::memcpy(&value, payload, sizeof value);
    return value;
}

// Sends a dump request of `type` for every address family and collects the answer's messages.
bool dump(std::uint16_t type, std::vector<std::uint8_t>& out) {
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    // A two-second receive timeout makes recv fail, and dump return false, when no answer comes,
    // instead of blocking the caller.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool ok = ::sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                       sizeof kernel) >= 0;
    // A dump can span several receives; each received chunk is appended whole to out.
    std::vector<std::uint8_t> buffer(1 << 16);
    bool done = false;
    while (ok && !done) {
        ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (received <= 0) {
            ok = false;
            break;
        }
        std::vector<std::uint8_t> chunk(buffer.begin(), buffer.begin() + received);
        forEachMessage(chunk, [&](const nlmsghdr& header, const std::uint8_t*) {
            // NLMSG_DONE ends the multipart answer; any NLMSG_ERROR makes the whole dump count as
            // failed.
            if (header.nlmsg_type == NLMSG_DONE) done = true;
            if (header.nlmsg_type == NLMSG_ERROR) ok = false;
        });
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    ::close(fd);
    return ok;
}

}  // namespace

Path NetlinkPathMonitorBackend::evaluate(const std::vector<std::uint8_t>& linkDump,
                                         const std::vector<std::uint8_t>& routeDump) {
    std::set<int> usableLinks;
    forEachMessage(linkDump, [&](const nlmsghdr& header, const std::uint8_t* message) {
        // Messages too short to hold an ifinfomsg are skipped.
        if (header.nlmsg_type != RTM_NEWLINK || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
        ifinfomsg info;
        std::memcpy(&info, message + NLMSG_LENGTH(0), sizeof info);
        const unsigned needed = IFF_UP | IFF_RUNNING;
        // A link counts only with both IFF_UP and IFF_RUNNING set and IFF_LOOPBACK clear.
        if ((info.ifi_flags & needed) == needed && !(info.ifi_flags & IFF_LOOPBACK)) usableLinks.insert(info.ifi_index);
    });

    bool satisfied = false;
    forEachMessage(routeDump, [&](const nlmsghdr& header, const std::uint8_t* message) {
        // Once one usable default route is found, the remaining messages are skipped.
        if (satisfied || header.nlmsg_type != RTM_NEWROUTE || header.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return;
        rtmsg route;
        std::memcpy(&route, message + NLMSG_LENGTH(0), sizeof route);
        // Only default routes, with a destination prefix length of 0, of unicast type are
        // considered.
        if (route.rtm_dst_len != 0 || route.rtm_type != RTN_UNICAST) return;
        if (route.rtm_flags & (RTNH_F_DEAD | RTNH_F_LINKDOWN)) return;
        // The header's table field is the starting value; an RTA_TABLE attribute, when present,
        // replaces it.
        int table = route.rtm_table;
        std::vector<int> interfaces;
        forEachAttribute(message + NLMSG_LENGTH(sizeof(rtmsg)), message + header.nlmsg_len,
                         [&](unsigned type, const std::uint8_t* payload, std::size_t length) {
                             if (type == RTA_TABLE) table = readInt(payload, length);
                             if (type == RTA_OIF) interfaces.push_back(readInt(payload, length));
                             // A multipath route lists its next hops; each hop not marked dead or
                             // link-down adds its interface.
                             if (type == RTA_MULTIPATH) {
                                 const std::uint8_t* hop = payload;
                                 const std::uint8_t* end = payload + length;
                                 while (hop + sizeof(rtnexthop) <= end) {
                                     rtnexthop next;
                                     std::memcpy(&next, hop, sizeof next);
                                     // A hop length below the header size would never advance, so
                                     // it ends the walk.
                                     if (next.rtnh_len < sizeof(rtnexthop)) break;
                                     if (!(next.rtnh_flags & (RTNH_F_DEAD | RTNH_F_LINKDOWN))) {
                                         interfaces.push_back(next.rtnh_ifindex);
                                     }
                                     hop += RTNH_ALIGN(next.rtnh_len);
                                 }
                             }
                         });
        // Default routes in any table other than the main one do not count.
        if (table != RT_TABLE_MAIN) return;
        for (int index : interfaces) {
            if (usableLinks.count(index)) satisfied = true;
        }
    });
    return Path{satisfied ? Path::Status::satisfied : Path::Status::unsatisfied};
}

Path NetlinkPathMonitorBackend::currentPath() {
    std::vector<std::uint8_t> links, routes;
    // If either dump fails, the path is reported as unsatisfied without evaluating.
    if (!dump(RTM_GETLINK, links) || !dump(RTM_GETROUTE, routes)) return Path{Path::Status::unsatisfied};
    return evaluate(links, routes);
}

NetlinkPathMonitorBackend::~NetlinkPathMonitorBackend() { stop(); }

void NetlinkPathMonitorBackend::start(Report report) {
    std::lock_guard lock(mutex_);
    // A second start while the thread runs is ignored, and its report is dropped.
    if (thread_.joinable()) return;
    int subscription = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (subscription >= 0) {
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        // When bind fails, the thread still starts with subscription -1: it reports unsatisfied
        // once and then waits only for stop.
        if (::bind(subscription, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
            ::close(subscription);
            subscription = -1;
        }
    }
    if (subscription < 0) {
        foundation::log(std::string("PathMonitor: cannot watch the routing table (") + std::strerror(errno) +
                        "); reporting offline");
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        // Without a way to stop the watcher, none is started: one report, then silence.
        if (subscription >= 0) ::close(subscription);
        report(Path{Path::Status::unsatisfied});
        return;
    }
    // The thread uses this object, so it must be joined before destruction; the destructor calls
    // stop for that.
    thread_ = std::thread([this, report = std::move(report), subscription] { run(report, subscription); });
}

void NetlinkPathMonitorBackend::stop() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    if (wakeFd_ >= 0) {
        std::uint64_t one = 1;
        // Writing 1 makes the eventfd readable, which ends the poll in run.
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    }
    thread_.join();
    // Closed only after the join, so run never polls a closed descriptor.
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

void NetlinkPathMonitorBackend::run(Report report, int subscription) {
    report(subscription >= 0 ? currentPath() : Path{Path::Status::unsatisfied});
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {subscription, POLLIN, 0}};
        // With no subscription, only the eventfd is polled; the timeout of -1 waits without limit.
        int ready = ::poll(fds, subscription >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        // A poll error other than an interruption, or a wake from stop, ends the loop.
        if (ready < 0 || (fds[0].revents & POLLIN)) break;
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        if (!(fds[1].revents & POLLIN)) continue;
        // Several announcements usually arrive together: read them all, then look once.
        while (::recv(subscription, buffer.data(), buffer.size(), 0) > 0) {
        }
        // The socket is non-blocking, so the drain loop above ends once no announcement is left,
        // and one report covers the whole batch.
        report(currentPath());
    }
    // The thread owns the subscription socket and closes it on the way out.
    if (subscription >= 0) ::close(subscription);
}

}  // namespace network
