// fuzz-link: platform_web
// The input is a page as a server sends it: summarised for its title, links, frames and
// resources, and each address found split as the web layer's decisions split it.
#include <cstdint>
#include <string>

#include "platform/web/HtmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const auto summary = web::summarizeHtml(page, "https://site.example/guides/a/");
    for (const auto* list : {&summary.links, &summary.frames, &summary.styleSheets, &summary.images, &summary.scripts}) {
        for (const auto& url : *list) {
            (void)web::splitURL(url);
            (void)web::resolveURL(url, "../x?y#z");
        }
    }
    (void)web::splitURL(page);
    return 0;
}
