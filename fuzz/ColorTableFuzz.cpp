// The input is the colour table (resources/colors.json). The table is read once per resources
// folder, so each input goes to the other of two folders to be read afresh.
// fuzz-link: platform_ui
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/Color.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool second = false;
    second = !second;
    const auto resources = fuzz::scratchDirectory() / (second ? "b" : "a");
    fuzz::writeFile(resources / "colors.json", data, size);
    ::setenv("VANTELO_RESOURCES", resources.c_str(), 1);
    for (const char* name : {"color-orange", "color-button", ""}) {
        if (auto color = ui::Color::lookup(name)) (void)color->withAlphaComponent(0.5).resolved(ui::UserInterfaceStyle::dark);
    }
    (void)ui::Color::parseHex(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
