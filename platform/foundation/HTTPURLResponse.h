#pragma once
// The answer of an HTTP server: the final address (after redirects), the addresses the request
// went through on its way there, the status code and the header fields of that final answer, in
// the order received.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

struct HTTPURLResponse {
    std::string url;
    int statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headerFields;
    // The address asked for, then the target of each redirect followed, in order; the last is
    // `url`. Those who decide where a page may come from look at every one of them, not only at
    // the last. Empty in a response made by hand: then `url` alone.
    std::vector<std::string> addresses;

    // `addresses`, or `url` alone when none were recorded.
    std::vector<std::string> addressesOrURL() const;
    // The first field of that name, compared without regard to case, as HTTP wants.
    std::optional<std::string> value(const std::string& field) const;
    // What a status code means, in lower case ("not found", "internal server error"); a code not
    // known by its class ("server error"). Never the server's own reason phrase, which is
    // whatever it chose to send.
    static std::string localizedString(int statusCode);
};

}  // namespace foundation
