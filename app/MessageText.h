#pragma once
// Outside input quoted in a message.
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// `text` in double quotes, with every byte that a terminal could take for something else than a
// character written as \xNN: control characters (C0, DEL and the C1 range, which some terminals
// obey like an escape) and bytes that are not part of valid UTF-8.
std::string quotedForMessage(std::string_view text);

// A line of input (a command) quoted in a message: as quotedForMessage, with a quote or a
// backslash in it escaped by a backslash, as the console reads a NAME in quotes, so that where the
// quotes end is plain; a line longer than `longest` bytes is cut there (between characters), "…"
// and its whole length after the closing quote.
std::string quotedLineForMessage(std::string_view line, std::size_t longest = 80);

}  // namespace app
