#pragma once
// The address a WebSocket client opens: "wss://host[:port][/path][?query][#fragment]". Only the
// secure scheme is taken. The host is a name or an IP address ("[...]" for IPv6); the port is
// 1 to 65535 (443 when absent). Path and query may hold only the characters a URL may carry
// as they stand (letters, digits, "-._~!$&'()*+,;=:@/?" and "%" followed by two hexadecimal
// digits): a blank, a control character, a non-ASCII byte or a stray "%" makes the text no URL.
// The fragment is checked likewise and never sent.
#include <optional>
#include <string>

namespace network {

struct WebSocketUrl {
    std::string host;    // without brackets
    std::string port;    // decimal
    std::string target;  // path and query, "/" at least
    bool hostIsAddress = false;

    static std::optional<WebSocketUrl> parse(const std::string& text);
    // "host" or "host:port" as the Host header carries it.
    std::string hostHeader() const;
};

}  // namespace network
