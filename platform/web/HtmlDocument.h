#pragma once
// What the headless web view and the archive builder need of a page: its title, the addresses it
// links to, the frames it embeds and the style sheets, images and scripts it loads, every address
// resolved against the page's own (or its <base href>). Parsed leniently, as browsers do: any
// bytes give a summary, possibly empty. Also the few address operations the web layer needs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct HtmlSummary {
    std::string title;  // whitespace collapsed
    std::vector<std::string> links;        // <a href>, in document order
    std::vector<std::string> frames;       // <iframe src>, <frame src>
    std::vector<std::string> styleSheets;  // <link rel="stylesheet" href>
    std::vector<std::string> images;       // <img src>
    std::vector<std::string> scripts;      // <script src>
};

// Pages above this size are summarised from their first bytes only.
inline constexpr std::size_t maximumSummarisedHtmlSize = 8 * 1024 * 1024;
// Each list stops growing at this many entries.
inline constexpr std::size_t maximumSummaryEntries = 4096;

HtmlSummary summarizeHtml(std::string_view html, const std::string& pageURL);

// `reference` resolved against `base` (RFC 3986); nullopt when either does not parse.
std::optional<std::string> resolveURL(const std::string& base, const std::string& reference);

// The parts of an absolute address the web layer decides on. Scheme and host are lower case;
// the path is percent-decoded; the port is 0 when the address names none.
struct URLParts {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;
};
std::optional<URLParts> splitURL(const std::string& url);

// The media type of a Content-Type field, lower case: "Text/HTML; charset=utf-8" -> "text/html".
std::string mediaTypeOf(const std::string& contentType);

// The address without its fragment.
std::string withoutFragment(const std::string& url);

}  // namespace web
