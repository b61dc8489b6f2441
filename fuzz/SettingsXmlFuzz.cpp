// The settings file in its XML form, as a person or an older version may have left it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/SettingsRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Input that starts like a binary property list belongs to the binary target.
    if (bytes.starts_with("bplist")) return 0;
    vantelo::fuzz::readAndSaveSettings(bytes);
    return 0;
}
