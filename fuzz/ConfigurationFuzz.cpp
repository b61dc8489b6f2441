// The input is the configuration file (resources/config.json), read with no environment
// overrides.
// fuzz-sources: vantelo/*/Configuration.cpp platform/mail/MailAddress.cpp
#include <cstdint>
#include <iostream>

#include "fuzz/FuzzSupport.h"
#include "vantelo/services/Configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every problem is reported on stderr, which would drown libFuzzer's own output.
    static const bool quiet = (std::cerr.setstate(std::ios::badbit), true);
    (void)quiet;
    const auto file = fuzz::scratchDirectory() / "config.json";
    fuzz::writeFile(file, data, size);
    const vantelo::Configuration configuration(file, [](const std::string&) { return std::nullopt; });
    for (const auto& [key, value] : configuration.values()) (void)configuration.value(key);
    return 0;
}
