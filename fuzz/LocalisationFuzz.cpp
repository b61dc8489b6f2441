// The input is a localisation table (resources/l10n/<language>.json) read by a bundle, and its
// texts are then filled in as the screens fill them.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto resources = fuzz::scratchDirectory() / "resources";
    fuzz::writeFile(resources / "l10n" / "en.json", data, size);
    foundation::Bundle bundle(resources);
    (void)bundle.localizations();
    for (const char* key : {"Settings", "", "%@"}) {
        if (auto text = bundle.localizedString(key, "en", true)) {
            (void)foundation::formatString(*text, {std::string("x"), std::int64_t{1}, 2.5});
        }
    }
    return 0;
}
