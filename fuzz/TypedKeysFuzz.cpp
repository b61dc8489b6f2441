// The bytes a terminal gives the line editor, read as characters (app::Utf8Decoder).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/LineEditor.h"

namespace {

std::string encoded(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto characters = app::Utf8Decoder::decode(bytes);
    // Never more characters than bytes, each a Unicode scalar value.
    if (characters.size() > size) std::abort();
    std::string again;
    for (const char32_t c : characters) {
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) std::abort();
        again += encoded(c);
    }
    // Well-formed input comes back byte for byte; what was read again is well-formed and stays.
    if (characters.find(static_cast<char32_t>(app::Utf8Decoder::replacement)) == std::u32string::npos && again != bytes) std::abort();
    if (app::Utf8Decoder::decode(again) != characters) std::abort();
    return 0;
}
