// The input is what a Bluetooth peer sends as the lux meter's notifications: the first byte says
// where to cut the rest into notifications (every n-th byte, n from 1 to 32), so that splits
// inside characters and line ends are explored too. Whatever arrives, the assembler's buffers stay
// within their bound and every complete reply yields a number or NaN.
// fuzz-sources: vantelo/devmode/HiokiReplyAssembler.cpp
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vantelo/devmode/HiokiReplyAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = 1 + data[0] % 32;
    vantelo::HiokiReplyAssembler assembler;
    for (std::size_t start = 1; start < size; start += cut) {
        const std::size_t end = start + cut < size ? start + cut : size;
        const auto result = assembler.append(std::vector<std::uint8_t>(data + start, data + end));
        const std::size_t held = assembler.receivedBytes().size() + assembler.line1().size() + assembler.line2().size();
        if (held > vantelo::HiokiReplyAssembler::MAX_REPLY_BYTES + cut) std::abort();
        if (result == vantelo::HiokiReplyAssembler::Result::complete) {
            (void)vantelo::HiokiReplyAssembler::value(vantelo::HiokiReplyAssembler::valueText(assembler.reply()));
        }
    }
    return 0;
}
