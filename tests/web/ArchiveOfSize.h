#pragma once
// A web archive of an exact size for the tests of the archives' limit: the page at `pageURL` with
// `html`, and one image whose data fills the archive up to `size` bytes.
#include <cstddef>
#include <string>

#include "platform/web/WebArchive.h"

namespace vantelo::test {

inline std::string archiveOfSize(const std::string& pageURL, const std::string& html, std::size_t size) {
    const auto make = [&](std::size_t imageBytes) {
        web::WebArchive archive;
        archive.mainResource = {pageURL, foundation::Data(html.begin(), html.end()), "text/html", "UTF-8", ""};
        archive.subresources.push_back({pageURL + "photo.jpg", foundation::Data(imageBytes, 'p'), "image/jpeg", "", ""});
        return std::move(archive).writeBinary();
    };
    // What the rest of the archive takes, measured on a small one whose image's length is written
    // in as many bytes as a large one's; a larger offset table is made up for on a second try.
    constexpr std::size_t probe = 1 << 16;
    std::size_t imageBytes = size - (make(probe).size() - probe);
    std::string bytes = make(imageBytes);
    if (bytes.size() != size) bytes = make(imageBytes + size - bytes.size());
    return bytes;
}

}  // namespace vantelo::test
