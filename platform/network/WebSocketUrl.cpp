/*
 * Parses a "wss" URL into host, port and request target, rejecting anything malformed. The scheme
 * is matched case-insensitively. The authority runs up to the first '/', '?' or '#'. A bracketed
 * host must be an IPv6 address; any other host must pass the name check, and is flagged as an
 * address when it reads as IPv4. The port is checked and written back in canonical decimal. Path
 * and query, and any fragment, are then checked character by character; the fragment is dropped.
 * `hostHeader` rebuilds the Host value from the parsed fields.
 */
#include "platform/network/WebSocketUrl.h"

#include <arpa/inet.h>

#include <cctype>
#include <string_view>

namespace network {
namespace {

// The casts to unsigned char keep negative chars out of the <cctype> functions, for which they are
// undefined.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool isUrlCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are refused before `isalnum`, so no locale can admit them.
    if (u >= 0x80) return false;
    if (std::isalnum(u)) return true;
    return std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

// Path, query or fragment: URL characters, and "%" only as the start of an escape.
bool isValidPart(std::string_view part) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '%') {
            // A '%' needs two hex digits after it: "a%2F" passes, "a%2" fails because i + 2
            // reaches the end.
            if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2])) return false;
            i += 2;
        } else if (!isUrlCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool isValidHostName(std::string_view host) {
    // Only the total length is bounded here; the characters are limited to ASCII letters, digits,
    // '-' and '.'.
    if (host.empty() || host.size() > 253) return false;
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '-' || c == '.') || u >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::optional<WebSocketUrl> WebSocketUrl::parse(const std::string& text) {
    constexpr std::string_view scheme = "wss://";
    if (text.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return std::nullopt;
    }
    std::string_view rest(text);
    rest.remove_prefix(scheme.size());
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    WebSocketUrl url;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:8443" the host becomes "::1" and the port "8443".
        url.host = std::string(authority.substr(1, close - 1));
        in6_addr address{};
        // A bracketed text that is not IPv6, such as "[host]", is rejected.
        if (inet_pton(AF_INET6, url.host.c_str(), &address) != 1) return std::nullopt;
        url.hostIsAddress = true;
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        // The first colon splits off the port, so an unbracketed "::1" leaves an empty host, which
        // the name check rejects.
        const auto colon = authority.find(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
        if (!isValidHostName(url.host)) return std::nullopt;
        in_addr address{};
        // Dotted IPv4 text is flagged as an address; any other valid name is not.
        url.hostIsAddress = inet_pton(AF_INET, url.host.c_str(), &address) == 1;
    }
    if (port.empty()) {
        // A trailing colon with no digits ("host:") is rejected. The `back()` test lets "[::1]"
        // through even though its colons are found.
        if (authority.find(':') != std::string_view::npos && authority.back() == ':') return std::nullopt;
        url.port = "443";
    } else {
        // At most five digits, so the value cannot overflow an int; "0443" is accepted as 443 and
        // "00000" is rejected as 0.
        if (port.size() > 5) return std::nullopt;
        int value = 0;
        for (const char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return std::nullopt;
        // Written back canonically: "08080" becomes "8080".
        url.port = std::to_string(value);
    }

    const auto hash = tail.find('#');
    const std::string_view target = tail.substr(0, hash);
    if (!isValidPart(target)) return std::nullopt;
    // The fragment is validated but never stored.
    if (hash != std::string_view::npos && !isValidPart(tail.substr(hash + 1))) return std::nullopt;
    if (target.empty()) {
        url.target = "/";
    } else if (target.front() == '?') {
        // A query with no path gets a leading slash: "?a=1" becomes "/?a=1".
        url.target = "/" + std::string(target);
    } else {
        url.target = std::string(target);
    }
    return url;
}

std::string WebSocketUrl::hostHeader() const {
    // Brackets come back only for an address that contains ':', that is IPv6; IPv4 addresses and
    // names stay bare.
    const std::string host = hostIsAddress && this->host.find(':') != std::string::npos ? "[" + this->host + "]" : this->host;
    // Host "::1" with port "8443" gives "[::1]:8443"; port 443 is left out.
    return port == "443" ? host : host + ":" + port;
}

}  // namespace network
