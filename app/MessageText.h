#pragma once
// Outside input quoted in a message.
#include <string>
#include <string_view>

namespace app {

// `text` in double quotes, with every byte that a terminal could take for something else than a
// character written as \xNN: control characters (C0, DEL and the C1 range, which some terminals
// obey like an escape) and bytes that are not part of valid UTF-8.
std::string quotedForMessage(std::string_view text);

}  // namespace app
