/*
 * Reads an HTTP answer: it finds a header field by name regardless of case, gives the addresses
 * the request passed through or falls back to the final URL, and turns a status code into a
 * lower-case phrase, exact for common codes and by class for the rest.
 */
#include "platform/foundation/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>

namespace foundation {

std::optional<std::string> HTTPURLResponse::value(const std::string& field) const {
    // True only when the two names have the same length and match byte for byte once lowered; the
    // cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    auto same = [&](const std::string& name) {
        return std::equal(name.begin(), name.end(), field.begin(), field.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    // Fields are searched in the order received, so of two fields with one name the first wins; no
    // match gives an empty optional.
    for (const auto& [name, value] : headerFields) {
        if (same(name)) return value;
    }
    return std::nullopt;
}

std::vector<std::string> HTTPURLResponse::addressesOrURL() const {
    if (!addresses.empty()) return addresses;
    // A one-element list even when url is empty.
    return {url};
}

std::string HTTPURLResponse::localizedString(int statusCode) {
    switch (statusCode) {
        case 200: return "ok";
        case 201: return "created";
        case 202: return "accepted";
        case 204: return "no content";
        case 301: return "moved permanently";
        case 302: return "found";
        case 303: return "see other";
        case 304: return "not modified";
        case 307: return "temporarily redirected";
        case 308: return "permanently redirected";
        case 400: return "bad request";
        case 401: return "unauthorized";
        case 402: return "payment required";
        case 403: return "forbidden";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 406: return "unacceptable";
        case 408: return "request timed out";
        case 409: return "conflict";
        case 410: return "no longer exists";
        case 411: return "length required";
        case 412: return "precondition failed";
        case 413: return "request too large";
        case 414: return "requested URL too long";
        case 415: return "unsupported media type";
        case 423: return "locked";
        case 429: return "too many requests";
        case 500: return "internal server error";
        case 501: return "unimplemented";
        case 502: return "bad gateway";
        case 503: return "service unavailable";
        case 504: return "gateway timed out";
        case 505: return "unsupported version";
        case 507: return "insufficient storage";
        default: break;
    }
    // Codes not listed fall back to their class, so 418 gives "client error" and 299 gives
    // "success"; a code below 100 or from 600 up gives "unknown status".
    if (statusCode >= 100 && statusCode < 200) return "informational";
    if (statusCode >= 200 && statusCode < 300) return "success";
    if (statusCode >= 300 && statusCode < 400) return "redirected";
    if (statusCode >= 400 && statusCode < 500) return "client error";
    if (statusCode >= 500 && statusCode < 600) return "server error";
    return "unknown status";
}

}  // namespace foundation
