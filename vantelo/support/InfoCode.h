#pragma once
#include <string_view>

namespace vantelo {

// General information worth reporting; nothing is recorded as an error.
enum class InfoCode : int {
    unableToSendEmail = 0,
};

constexpr int rawValue(InfoCode code) { return static_cast<int>(code); }

constexpr std::string_view message(InfoCode code) {
    switch (code) {
        case InfoCode::unableToSendEmail: return "unable to send email";
    }
    return {};
}

}  // namespace vantelo
