#pragma once
// UTF-8 as the platform keeps its texts: well-formed, so that every text converts to UTF-16 and
// back unchanged (no overlong form, no surrogate, nothing beyond U+10FFFF).
#include <string>
#include <string_view>

namespace foundation {

bool isValidUtf8(std::string_view text);
// `text` with each byte that does not begin a well-formed character replaced by U+FFFD.
std::string repairedUtf8(std::string_view text);

}  // namespace foundation
