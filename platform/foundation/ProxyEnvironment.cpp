/*
 * Works out the proxy route for a transfer from environment variables, matching how libcurl reads
 * them. proxyFor first checks the host against the no-proxy list, which noProxyList builds from
 * the environment. It then picks the scheme's variable, falling back to all_proxy, and passes the
 * text to parseProxy, where curl's URL parser splits out the scheme, host and port.
 * isOnNoProxyList matches addresses bit by bit through inRange and sameRange, and names by suffix
 * at a dot, ignoring case. The environment is read only through the EnvironmentReader passed in.
 */
#include "platform/foundation/ProxyEnvironment.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace foundation {
namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The sizes are compared first, so texts of different lengths are never copied to lower case.
bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && lowerCase(a) == lowerCase(b); }

// Whether the first `bits` bits of two addresses of `size` bytes agree; no bits: all of them.
bool sameRange(const unsigned char* address, const unsigned char* range, std::size_t size, unsigned bits) {
    if (bits == 0) bits = static_cast<unsigned>(size * 8);
    // A range wider than the address, such as "/33" for IPv4, matches nothing.
    if (bits > size * 8) return false;
    const std::size_t whole = bits / 8;
    if (std::memcmp(address, range, whole) != 0) return false;
    const unsigned rest = bits % 8;
    if (rest == 0) return true;
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (address[whole] & mask) == (range[whole] & mask);
}

// An entry "address[/bits]" against an address of the `family`.
bool inRange(int family, const unsigned char* address, std::string_view entry) {
    unsigned bits = 0;
    std::string text(entry);
    if (const auto slash = text.find('/'); slash != std::string::npos) {
        // A bits text that is not a number, or "/0", gives 0, which sameRange takes as the whole
        // address.
        bits = static_cast<unsigned>(std::strtoul(text.c_str() + slash + 1, nullptr, 10));
        text.resize(slash);
    }
    unsigned char range[sizeof(in6_addr)] = {};
    // An entry that is a name, or an address of the other family, fails here. The buffer has room
    // for IPv6 in either case.
    if (::inet_pton(family, text.c_str(), range) != 1) return false;
    return sameRange(address, range, family == AF_INET ? 4 : 16, bits);
}

}  // namespace

std::optional<std::string> processEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<ProxyRoute> parseProxy(const std::string& text) {
    if (text.empty()) return std::nullopt;
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<ProxyRoute> route;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // Read as curl reads a proxy: a name without a scheme is guessed at, as for "proxy.lab:3128".
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, CURLU_URLDECODE) == CURLUE_OK && host && *host) {
        // curl has already supplied a scheme for a bare host, so only the scheme names below give
        // a route.
        const std::string kind = lowerCase(scheme);
        const bool known = kind == "http" || kind == "https" || kind == "socks" || kind == "socks4" ||
                           kind == "socks4a" || kind == "socks5" || kind == "socks5h";
        if (known) {
            ProxyRoute found;
            found.host = host;
            // curl returns an IPv6 host in brackets. The brackets and any zone after '%' are
            // removed, so "[fe80::1%eth0]" becomes "fe80::1".
            if (found.host.size() > 2 && found.host.front() == '[' && found.host.back() == ']') {
                found.host = found.host.substr(1, found.host.size() - 2);
                found.host = found.host.substr(0, found.host.find('%'));
            }
            if (curl_url_get(handle, CURLUPART_PORT, &port, 0) == CURLUE_OK && port) {
                found.port = port;
            } else {
                found.port = kind == "https" ? "443" : "1080";
            }
            unsigned char bytes[sizeof(in6_addr)];
            // bytes only receives the parse result; the test is whether either family accepts the
            // text.
            found.isAddress = ::inet_pton(AF_INET, found.host.c_str(), bytes) == 1 ||
                              ::inet_pton(AF_INET6, found.host.c_str(), bytes) == 1;
            // Plain "socks" is counted with socks4 and socks5 here, so names are looked up locally
            // for it.
            found.looksUpNames = !(kind == "socks" || kind == "socks4" || kind == "socks5");
            // A bracketed host that held only a zone, such as "[%x]", is empty after stripping and
            // gives no route.
            if (!found.host.empty()) route = std::move(found);
        }
    }
    // Every pointer starts null and curl_free ignores null, so this cleanup is correct on every
    // path out of the checks above.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(handle);
    return route;
}

bool isOnNoProxyList(const std::string& host, const std::string& list) {
    // "*" means every host only when it is the whole list; as one entry among others it matches
    // only the literal name.
    if (list == "*") return true;
    std::string name = host;
    // The brackets are removed so "[::1]" parses as an address. A trailing dot on a name is
    // dropped, so "example.com." compares as "example.com".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    unsigned char address[sizeof(in6_addr)] = {};
    int family = 0;
    if (::inet_pton(AF_INET, name.c_str(), address) == 1) {
        family = AF_INET;
    } else if (::inet_pton(AF_INET6, name.c_str(), address) == 1) {
        family = AF_INET6;
    } else if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    std::string_view rest = list;
    while (!rest.empty()) {
        const auto begin = rest.find_first_not_of(" \t,");
        if (begin == std::string_view::npos) break;
        rest.remove_prefix(begin);
        const auto end = std::min(rest.find_first_of(" \t,"), rest.size());
        std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(end);
        // An address host is matched only by a range or by identical text, never by a suffix.
        if (family != 0) {
            if (inRange(family, address, entry) || sameText(entry, name)) return true;
            continue;
        }
        if (!entry.empty() && entry.back() == '.') entry.remove_suffix(1);
        if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
        if (entry.empty()) continue;
        if (entry.size() == name.size() && sameText(entry, name)) return true;
        if (entry.size() < name.size() && name[name.size() - entry.size() - 1] == '.' &&
            sameText(entry, std::string_view(name).substr(name.size() - entry.size()))) {
            return true;
        }
    }
    return false;
}

std::string noProxyList(const EnvironmentReader& environment) {
    std::optional<std::string> value = environment("no_proxy");
    // The lower-case variable wins even when it is set empty, in which case the list is loopback
    // alone.
    if (!value) value = environment("NO_PROXY");
    // "*" alone means every host, only as the whole list.
    if (value && *value == "*") return "*";
    // Loopback traffic never goes through a proxy, whatever the environment names.
    std::string list = "localhost,127.0.0.1,::1";
    if (value && !value->empty()) list += "," + *value;
    return list;
}

std::optional<ProxyRoute> proxyFor(const std::string& scheme, const std::string& host, const std::string& noProxy,
                                   const EnvironmentReader& environment) {
    if (isOnNoProxyList(host, noProxy)) return std::nullopt;
    const std::string lower = lowerCase(scheme) + "_proxy";
    std::optional<std::string> value = environment(lower);
    // The upper-case form is consulted only when the lower-case one is unset.
    if (!value && lower != "http_proxy") {
        std::string upper = lower;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        value = environment(upper);
    }
    if (!value) value = environment("all_proxy");
    if (!value) value = environment("ALL_PROXY");
    // A scheme variable set empty ends the search here without consulting all_proxy.
    if (!value || value->empty()) return std::nullopt;
    return parseProxy(*value);
}

}  // namespace foundation
