#pragma once
// The name lookups of every network client of the program (the URL session's transfers and the
// WebSocket client), at most one per host at a time. getaddrinfo blocks and cannot be stopped, so
// each lookup runs on a detached thread of its own that nothing waits for: a lookup that never
// answers parks that one thread, and the clients that need the same name wait for its answer
// instead of starting threads of their own. A client joins only a lookup younger than its own
// opening time-out, counted on the main run loop's clock: an older one has failed every client
// that waited for it, and may never answer, so the next attempt asks afresh (keeping the host
// reachable once the resolver answers again).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

namespace foundation {

// What a name lookup gives: the addresses to try, in order, as numeric texts ("192.0.2.1",
// "::1"), or, when there are none, why.
struct NameLookupResult {
    std::vector<std::string> addresses;
    std::string error;
};

// Where a lookup hands its answer, on the lookup's thread; nothing once the waiter is gone.
class NameLookupWaiter {
public:
    virtual ~NameLookupWaiter() = default;
    virtual void answered(const NameLookupResult& result) = 0;
};

// The system's resolver (getaddrinfo). It may block for as long as the resolver takes.
NameLookupResult systemNameLookup(const std::string& host, const std::string& port);

class NameLookups {
public:
    // Host and decimal port to addresses. It may block for as long as it likes.
    using Lookup = std::function<NameLookupResult(const std::string& host, const std::string& port)>;

    // Never destroyed: lookups still running when the program ends come back to it.
    static NameLookups& shared();

    // How names are looked up from now on; nullptr restores the system's resolver. Lookups of the
    // one replaced are never joined again. Returns the one it replaces.
    Lookup setLookup(Lookup lookup);

    // Hands `waiter` the addresses of `host` once there are some (or why there are none). Joins the
    // lookup of `host` under way when it began less than `maxAgeSeconds` before `askedAt` (the
    // main run loop's time when the client asked, read on the main queue), else starts one.
    // False when no thread could be started for it.
    bool lookUp(const std::string& host, const std::string& port, Nanoseconds askedAt, double maxAgeSeconds,
                const std::shared_ptr<NameLookupWaiter>& waiter);

    // Lookups started since the program began, and those under way (each holds a thread).
    std::uint64_t startedCount() const;
    std::size_t underWayCount() const;

private:
    struct Pending;
    mutable std::mutex mutex_;
    Lookup lookup_;
    std::uint64_t generation_ = 0;
    std::uint64_t started_ = 0;
    std::size_t underWay_ = 0;
    // The newest lookup of each host under way, by (generation of the resolver, host).
    std::map<std::pair<std::uint64_t, std::string>, std::shared_ptr<Pending>> newest_;
};

}  // namespace foundation
