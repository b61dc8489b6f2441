// fuzz-link: platform_web
// The input is a web archive file from the caches folder. Whatever reads as an archive must
// write and read back as one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/web/WebArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto archive = web::WebArchive::read(bytes);
    if (!archive) return 0;
    if (!web::WebArchive::read(archive->writeBinary())) std::abort();
    return 0;
}
