// The settings file in its binary form, the one the store writes; and the same bytes as a recipe
// of arbitrary values that the store saves and reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/SettingsRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept on the binary reader: without its magic the file would be read as XML.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.starts_with("bplist00")) bytes.insert(0, "bplist00");
    vantelo::fuzz::readAndSaveSettings(bytes);
    vantelo::fuzz::saveArbitraryValues(data, size);
    return 0;
}
