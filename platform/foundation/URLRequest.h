#pragma once
// An HTTP request as the URL session takes it: address, method, body, time-out and header fields.
// The address is kept as text; the session refuses one that is not an absolute http(s) URL.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace foundation {

struct URLRequest {
    // The session keeps no cache, so every policy loads from the server; the policy is kept for
    // those who look at the request (returnCacheDataElseLoad would answer from a cache first).
    enum class CachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData, returnCacheDataElseLoad };

    // Largest response body a transfer keeps, in bytes: a server sending more fails the transfer
    // with `dataLengthExceedsMaximum` instead of filling the memory.
    static constexpr std::size_t defaultMaximumResponseBytes = 64 * 1024 * 1024;

    URLRequest() = default;
    explicit URLRequest(std::string url, CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy,
                        double timeoutInterval = 60)
        : url(std::move(url)), cachePolicy(cachePolicy), timeoutInterval(timeoutInterval) {}

    std::string url;
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    double timeoutInterval = 60;  // s: a transfer not finished by then fails with `timedOut`
    std::string httpMethod = "GET";
    std::optional<Data> httpBody;
    // Header fields the caller adds to those the transport always sends (Host, Accept,
    // Content-Length).
    std::vector<std::pair<std::string, std::string>> allHTTPHeaderFields;
    std::size_t maximumResponseBytes = defaultMaximumResponseBytes;

    bool operator==(const URLRequest&) const = default;
};

}  // namespace foundation
