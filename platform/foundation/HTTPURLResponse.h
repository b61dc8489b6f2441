#pragma once
// The answer of an HTTP server: the final address (after redirects), the status code and the
// header fields of that final answer, in the order received.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

struct HTTPURLResponse {
    std::string url;
    int statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headerFields;

    // The first field of that name, compared without regard to case, as HTTP wants.
    std::optional<std::string> value(const std::string& field) const;
};

}  // namespace foundation
