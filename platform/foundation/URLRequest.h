#pragma once
// An HTTP request as the URL session takes it: address, method, body, time-out and header fields.
// The address is kept as text; the session refuses one that is not an absolute http(s) URL.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace foundation {

struct URLRequest {
    enum class CachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData };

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

    bool operator==(const URLRequest&) const = default;
};

}  // namespace foundation
