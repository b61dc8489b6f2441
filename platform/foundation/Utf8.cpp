/*
 * Checks and repairs UTF-8 one character at a time: utf8CharacterLength decodes a single
 * character, rejecting overlong forms, surrogates and values past U+10FFFF, and the other two walk
 * a text with it.
 */
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace foundation {

std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
    // at must be below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() - at < length) return 0;
    // 0x7F >> length keeps the lead's payload bits: E2 82 AC gives 0x02, then 0x20AC, length 3; ED
    // A0 80 decodes to 0xD800 and gives 0.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto length = utf8CharacterLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string repairedUtf8(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto length = utf8CharacterLength(text, at);
        if (length == 0) {
            repaired += "\uFFFD";
            // One byte is skipped at a time, so two bytes of a cut-off three-byte character become
            // two U+FFFD.
            ++at;
        } else {
            repaired.append(text.substr(at, length));
            at += length;
        }
    }
    return repaired;
}

}  // namespace foundation
