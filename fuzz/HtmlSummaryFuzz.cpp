// fuzz-link: platform_web
// The input is a page as a server sends it: summarised for its title, links, frames and
// resources, and each address found split as the web layer's decisions split it; checked as the
// archive builder checks an answer before it keeps it (an HTML page of the site asked for, or a
// subresource of each kind), read as a style sheet for the addresses its url() name, and read as
// plain text. It is read again within bounds of its own (at most as many elements as its length
// modulo 64, a stop after as many questions as its first byte), each end checked. An input that
// starts with "HTTP/" is a whole answer: a status line, header
// fields up to an empty line ("Location" standing for the final address after redirects,
// "Content-Type"), then the page.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchiveBuilder.h"

namespace {

constexpr const char* kRequested = "https://site.example/guides/a/";

// Splits an answer into its response and its page.
std::string_view readAnswer(std::string_view input, foundation::HTTPURLResponse& response) {
    response.url = kRequested;
    response.statusCode = 200;
    response.headerFields = {{"Content-Type", "text/html; charset=utf-8"}};
    if (!input.starts_with("HTTP/")) return input;
    response.headerFields.clear();
    bool first = true;
    while (!input.empty()) {
        const auto end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (first) {
            first = false;
            const auto space = line.find(' ');
            if (space != std::string_view::npos) {
                int status = 0;
                for (char c : line.substr(space + 1, 3)) status = c >= '0' && c <= '9' ? status * 10 + (c - '0') : status;
                response.statusCode = status;
            }
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(line.substr(0, colon));
        std::string value(line.substr(colon + 1));
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (name == "Location") {
            response.url = value;
        } else {
            response.headerFields.emplace_back(std::move(name), std::move(value));
        }
    }
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    foundation::HTTPURLResponse response;
    const std::string page(readAnswer(input, response));
    (void)web::pageProblem(kRequested, response, page);
    const auto summary = web::summarizeHtml(page, response.url);
    for (const auto* list : {&summary.links, &summary.frames, &summary.styleSheets, &summary.images, &summary.scripts}) {
        for (const auto& url : *list) {
            (void)web::splitURL(url);
            (void)web::resolveURL(url, "../x?y#z");
        }
    }
    for (const auto kind : {web::SubresourceKind::styleSheet, web::SubresourceKind::image, web::SubresourceKind::script}) {
        (void)web::subresourceProblem(kRequested, kind, response, web::mediaTypeOf(response.value("Content-Type").value_or("")));
    }
    for (const auto& reference : web::styleSheetURLs(page)) (void)web::resolveURL(response.url, reference);
    (void)web::splitURL(page);
    (void)web::plainTextOfHtml(page);

    web::HtmlParseBounds bounds;
    bounds.maximumElements = size % 64;
    std::size_t asked = 0;
    const std::size_t stopAfter = size > 0 ? data[0] : 0;
    bounds.stop = [&] { return asked++ >= stopAfter; };
    const auto bounded = web::summarizeHtml(page, response.url, bounds);
    if (bounded.links.size() > bounds.maximumElements + 1) __builtin_trap();
    if ((bounded.end == web::HtmlParseEnd::complete) != !web::parseProblem(bounded.end, bounds)) __builtin_trap();
    asked = 0;
    (void)web::pageProblem(kRequested, response, page, bounds);
    if (asked > stopAfter + 1) __builtin_trap();  // never asked again once it said stop
    return 0;
}
