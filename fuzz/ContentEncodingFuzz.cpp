// fuzz-link: platform_web
// The input is an answer's body as a server sent it, after a first line naming its
// Content-Encoding ("gzip", "deflate", a list, anything): decoded within a bound of 64 KiB, with
// room for the decoding or not as the input's length is even or odd. What comes out is never
// longer than the bound, and a body refused is left as it was.
#include <cstdint>
#include <string>

#include "platform/web/ContentEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t bound = 64 * 1024;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto end = input.find('\n');
    const std::string encoding = input.substr(0, end);
    const std::string sent = end == std::string::npos ? std::string() : input.substr(end + 1);
    foundation::Data body(sent.begin(), sent.end());
    const bool room = size % 2 == 0;
    const auto problem = web::decodeContent(encoding, body, bound, [room](std::size_t decoded) {
        if (decoded > bound) __builtin_trap();
        return room;
    });
    if (!problem && body.size() > bound) __builtin_trap();
    if (problem && body != foundation::Data(sent.begin(), sent.end())) __builtin_trap();
    return 0;
}
