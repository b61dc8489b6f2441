/*
 * Replaces a UTF-16 range of a UTF-8 string. It maps every UTF-16 offset to its byte offset, then
 * splices the bytes between the two mapped ends.
 */
#include "platform/ui/TextRange.h"

#include <vector>

namespace ui {
namespace {

// Byte offset of every UTF-16 boundary of `text` (index = UTF-16 offset); npos inside a pair.
std::vector<std::size_t> boundaries(const std::string& text) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t n = 1;
        // Continuation or malformed lead bytes count as a single byte and a single unit.
        if ((lead & 0xE0) == 0xC0) n = 2;
        else if ((lead & 0xF0) == 0xE0) n = 3;
        else if ((lead & 0xF8) == 0xF0) n = 4;
        offsets.push_back(i);
        // A 4-byte character takes two UTF-16 units. The offset between them is npos, so a range
        // that ends there is refused.
        if (n == 4) offsets.push_back(std::string::npos);
        i += n;
    }
    // The final entry maps the UTF-16 length to the byte size, so offsets.size() is the length
    // plus 1.
    offsets.push_back(text.size());
    return offsets;
}

}  // namespace

std::optional<std::string> replacingCharacters(const std::string& text, TextRange range,
                                               const std::string& replacement) {
    const auto offsets = boundaries(text);
    // Checking each part first keeps location + length from wrapping. For "a😀", the offsets are
    // {0, 1, npos, 5}, so {1,2} maps to bytes 1 to 5.
    if (range.location >= offsets.size() || range.length >= offsets.size() ||
        range.location + range.length >= offsets.size()) {
        return std::nullopt;
    }
    const std::size_t begin = offsets[range.location];
    const std::size_t end = offsets[range.location + range.length];
    if (begin == std::string::npos || end == std::string::npos) return std::nullopt;
    return text.substr(0, begin) + replacement + text.substr(end);
}

}  // namespace ui
