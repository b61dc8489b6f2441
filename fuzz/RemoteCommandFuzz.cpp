// A text message of the remote-control server: the command, its argument and the readings of
// the argument that the commands make.
// fuzz-sources: vantelo/devmode/RemoteCommand.cpp
// fuzz-link: ICU::uc
#include <bit>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unicode/utf8.h>

#include "vantelo/devmode/RemoteCommand.h"

namespace {

bool isUtf8(const std::string& text) {
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantelo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = RemoteCommand::parse(text);
    // The command goes back to the server in a reply: always valid UTF-8.
    if (!isUtf8(parsed.command)) std::abort();
    if (parsed.argument) {
        // The argument is a piece of the text as sent, without "=".
        if (parsed.argument->find('=') != std::string::npos) std::abort();
        if (text.find(*parsed.argument) == std::string_view::npos) std::abort();

        const auto number = parseFloatingPoint(*parsed.argument);
        if (number && parsed.argument->empty()) std::abort();
        const auto single = parseSinglePrecision(*parsed.argument);
        if (number.has_value() != single.has_value()) std::abort();
        if (number && std::isfinite(*number) && std::fabs(*number) <= 3.0e38 && !std::isfinite(*single)) std::abort();
        // The oracle: the C library reads every accepted number whole and to the same value
        // (the fuzzer runs in the "C" locale); it reads nothing whole that is refused, but for
        // white space before the number and "nan(...)", which the syntax leaves out.
        const std::string& argument = *parsed.argument;
        char* end = nullptr;
        const double expected = std::strtod(argument.c_str(), &end);
        const bool readWhole = !argument.empty() && end == argument.c_str() + argument.size();
        if (number) {
            if (!readWhole) std::abort();
            if (std::isnan(expected) ? !std::isnan(*number) : std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(*number)) std::abort();
            const float expectedSingle = std::strtof(argument.c_str(), nullptr);
            if (std::isnan(expectedSingle) ? !std::isnan(*single) : std::bit_cast<std::uint32_t>(expectedSingle) != std::bit_cast<std::uint32_t>(*single)) std::abort();
        } else if (readWhole && !std::isspace(static_cast<unsigned char>(argument[0])) && argument.find('(') == std::string::npos) {
            std::abort();
        }
        if (const auto integer = parseInteger(*parsed.argument)) {
            // Every integer text is also a number text, and reads as about the same value.
            if (!number || std::fabs(static_cast<double>(*integer) - *number) > std::fabs(*number) * 1e-15 + 1) std::abort();
        }
    }
    return 0;
}
