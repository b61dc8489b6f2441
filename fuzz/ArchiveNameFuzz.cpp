// fuzz-sources: vantelo/guides/ArchiveName.cpp
// The input is the address of a page the guide view finished loading, as a site (or a link on
// it) names it: the archive's file name made from it must stay one plain name in the caches
// folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vantelo/guides/WebArchiveService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string name = vantelo::WebArchiveService::archiveName(url);
    const bool safe = !name.empty() && name.size() <= vantelo::WebArchiveService::maximumNameLength &&
                      name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                      name.find("..") == std::string::npos;
    if (!safe) std::abort();
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
}
