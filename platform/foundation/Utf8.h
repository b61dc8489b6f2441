#pragma once
// UTF-8 as the platform keeps its texts: well-formed, so that every text converts to UTF-16 and
// back unchanged (no overlong form, no surrogate, nothing beyond U+10FFFF).
#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The length of the well-formed character that begins at byte `at` of `text`, 0 when the bytes
// there begin none.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at);
bool isValidUtf8(std::string_view text);
// `text` with each byte that does not begin a well-formed character replaced by U+FFFD.
std::string repairedUtf8(std::string_view text);

}  // namespace foundation
