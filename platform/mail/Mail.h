#pragma once
#include <string>
#include <vector>

namespace mail {

// A composed mail as the composer hands it to the transport.
struct Mail {
    std::vector<std::string> toRecipients;
    std::string subject;
    std::string body;
    bool isHTML = false;

    bool operator==(const Mail&) const = default;
};

}  // namespace mail
