#pragma once
// Outside input quoted in a message.
#include <string>
#include <string_view>

namespace app {

// `text` in double quotes, its control characters written as \xNN so that they never reach the
// terminal as they are.
std::string quotedForMessage(std::string_view text);

}  // namespace app
