#include "platform/foundation/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>

namespace foundation {

std::optional<std::string> HTTPURLResponse::value(const std::string& field) const {
    auto same = [&](const std::string& name) {
        return std::equal(name.begin(), name.end(), field.begin(), field.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (const auto& [name, value] : headerFields) {
        if (same(name)) return value;
    }
    return std::nullopt;
}

std::vector<std::string> HTTPURLResponse::addressesOrURL() const {
    if (!addresses.empty()) return addresses;
    return {url};
}

}  // namespace foundation
