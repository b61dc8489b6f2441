#pragma once
// Which proxy a transfer goes through, read from the environment as libcurl reads it, so that the
// URL session looks up the name curl will connect to (the proxy's) and not the site's, which only
// the proxy may know.
//
// As curl: "<scheme>_proxy" for the URL's scheme ("http_proxy", "https_proxy"), its upper-case
// form when the lower-case one is not set, except "HTTP_PROXY" (a web server sets it from a
// request's "Proxy:" header for its CGI programs), then "all_proxy" and "ALL_PROXY". A variable
// set empty means no proxy, and is not looked past. A proxy is "[scheme://][user[:password]@]
// host[:port]": http (the default), https, socks4, socks4a, socks5 and socks5h; the port is
// 1080 unless given (443 for https). Hosts on the no-proxy list are reached directly: a
// comma-separated list of names, each matching itself and the names under it (a leading dot
// changes nothing), IPv4 and IPv6 addresses with an optional "/bits" range, or "*" alone for
// every host.
#include <functional>
#include <optional>
#include <string>

namespace foundation {

// Reads one environment variable: none when it is not set (set empty is "").
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;
// The process's environment.
std::optional<std::string> processEnvironmentVariable(const std::string& name);

struct ProxyRoute {
    std::string host;  // the proxy's host; an IPv6 address without brackets
    std::string port;
    bool isAddress = false;  // a numeric address, which needs no lookup
    // The proxy is given the site's name and looks it up itself (http, https, socks4a, socks5h);
    // through socks4 and socks5 the site's address is looked up here and sent.
    bool looksUpNames = true;
};

// The proxy named by `text` (an environment variable's value); none for an empty text, a scheme
// curl does not take for a proxy, or no host.
std::optional<ProxyRoute> parseProxy(const std::string& text);

// Whether `host` (a name, or an address, an IPv6 one with or without brackets) is on `list`.
bool isOnNoProxyList(const std::string& host, const std::string& list);

// The hosts never reached through a proxy: loopback always, then "no_proxy" or "NO_PROXY".
std::string noProxyList(const EnvironmentReader& environment);

// The proxy a transfer to `host` over `scheme` ("http" or "https") goes through, none for a direct
// connection.
std::optional<ProxyRoute> proxyFor(const std::string& scheme, const std::string& host, const std::string& noProxy,
                                   const EnvironmentReader& environment);

}  // namespace foundation
