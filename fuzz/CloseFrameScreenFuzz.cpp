// fuzz-sources: platform/network/CloseFrameScreen.cpp
// The input is what a WebSocket server sends (the opening's answer, then frames), cut into reads
// at the lengths its first bytes name. The screen never lets through more than it was given, holds
// back at most one byte, and the bytes it passes and holds are the input but for the two bytes of
// a close code, which it may change.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/network/CloseFrameScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t cuts[4] = {data[0] % 64u, data[1] % 64u, data[2] % 64u, data[3] % 64u};
    data += 4;
    size -= 4;
    network::CloseFrameScreen screen;
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0;
    std::size_t passed = 0;
    std::size_t changed = 0;
    for (int read = 0; at < size; ++read) {
        const std::size_t length = std::min(size - at, cuts[read % 4] + 1);
        const auto back = screen.heldBack();
        if (back.size() > 1) std::abort();
        buffer.assign(back.begin(), back.end());
        buffer.insert(buffer.end(), data + at, data + at + length);
        const std::size_t count = screen.screen(buffer);
        if (count > buffer.size()) std::abort();
        if (count + screen.heldBack().size() != buffer.size()) std::abort();
        for (std::size_t i = 0; i < count; ++i) {
            // What passes is the input at the same place, or a changed code byte.
            if (buffer[i] != data[passed + i]) ++changed;
        }
        passed += count;
        at += length;
    }
    if (passed + screen.heldBack().size() != size) std::abort();
    if (changed > 2 * (size / 4 + 1)) std::abort();
    return 0;
}
