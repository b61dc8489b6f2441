// The address rule, apart from the transport so that the configuration's fuzz target builds it
// alone.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/mail/MailTransport.h"

namespace mail {
namespace {

// No "%": a mail opener decodes it, so "%2C", "%3D" or "%26" would become a second recipient or a
// header of a mailto link.
bool isAddressCharacter(unsigned char c) {
    return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '+' || c == '-';
}

}  // namespace

bool MailTransport::isPlainAddress(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string::npos || address.front() == '-') return false;
    return std::all_of(address.begin(), address.end(),
                       [](unsigned char c) { return c == '@' || isAddressCharacter(c); });
}

}  // namespace mail
