/*
 * Resolves a host and port to text addresses and shares each resolution among callers. A lookup of
 * the same host under the same lookup function, asked while a recent one is still unanswered,
 * joins that one instead of starting another. Each new lookup runs on a detached thread. When it
 * finishes, that thread removes its entry and, outside the lock, answers every waiter still alive.
 */
#include "platform/foundation/NameLookups.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <system_error>
#include <thread>
#include <utility>

namespace foundation {

NameLookupResult systemNameLookup(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Asks for both IPv4 and IPv6, one entry per address for stream sockets, and requires a
    // numeric port; on failure the result holds the resolver's error text and no addresses.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    NameLookupResult result;
    if (const int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0) {
        result.error = ::gai_strerror(failed);
        return result;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* address = nullptr;
        if (entry->ai_family == AF_INET) address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        if (entry->ai_family == AF_INET6) address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
        if (address && ::inet_ntop(entry->ai_family, address, text, sizeof text)) result.addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return result;
}

struct NameLookups::Pending {
    Nanoseconds began{0};
    std::vector<std::weak_ptr<NameLookupWaiter>> waiters;
};

NameLookups& NameLookups::shared() {
    static auto* lookups = new NameLookups;
    return *lookups;
}

NameLookups::Lookup NameLookups::setLookup(Lookup lookup) {
    std::lock_guard lock(mutex_);
    // A new generation keeps callers from joining lookups begun with the earlier function; the
    // earlier function is returned.
    ++generation_;
    return std::exchange(lookup_, std::move(lookup));
}

bool NameLookups::lookUp(const std::string& host, const std::string& port, Nanoseconds askedAt, double maxAgeSeconds,
                         const std::shared_ptr<NameLookupWaiter>& waiter) {
    const Nanoseconds now = askedAt;
    std::lock_guard lock(mutex_);
    const auto key = std::pair{generation_, host};
    // Joins only while the running lookup is younger than maxAgeSeconds: for one begun at 10 s
    // with a 2 s limit, a call at 11.5 s waits on it and a call at 12 s starts another.
    if (const auto found = newest_.find(key); found != newest_.end() && now - found->second->began < secondsToNanoseconds(maxAgeSeconds)) {
        auto& waiters = found->second->waiters;
        // Clients that went while the lookup hangs leave nothing behind.
        std::erase_if(waiters, [](const std::weak_ptr<NameLookupWaiter>& gone) { return gone.expired(); });
        waiters.push_back(waiter);
        return true;
    }
    auto pending = std::make_shared<Pending>();
    pending->began = now;
    pending->waiters.push_back(waiter);
    const Lookup lookup = lookup_ ? lookup_ : Lookup(systemNameLookup);
    try {
        // The thread must take mutex_ first, so it cannot remove the entry or lower underWay_
        // until this call has recorded them and let go; if no thread can be made, nothing is
        // recorded and false is returned.
        std::thread([this, key, pending, lookup, host, port] {
            const auto result = lookup(host, port);
            std::vector<std::weak_ptr<NameLookupWaiter>> answered;
            {
                std::lock_guard lock(mutex_);
                answered = std::move(pending->waiters);
                // A newer lookup of the host may have taken its place meanwhile.
                if (const auto found = newest_.find(key); found != newest_.end() && found->second == pending) newest_.erase(found);
                --underWay_;
            }
            // Answered after the lock is released, so a waiter may start another lookup from its
            // answer.
            for (const auto& waiting : answered) {
                if (const auto alive = waiting.lock()) alive->answered(result);
            }
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    newest_[key] = pending;
    ++started_;
    ++underWay_;
    return true;
}

std::uint64_t NameLookups::startedCount() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::size_t NameLookups::underWayCount() const {
    std::lock_guard lock(mutex_);
    return underWay_;
}

}  // namespace foundation
