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

// Whether the bytes are a document with a <head> or a <body> element of its own (one the parser
// would only imply, around bare text, does not count). Looked for in the first
// `maximumSummarisedHtmlSize` bytes.
bool hasHeadOrBody(std::string_view html);
// Whether the bytes are UTF-8 text: well formed as the platform keeps its texts (foundation::isValidUtf8),
// without NUL characters.
bool isUtf8Text(std::string_view text);

// The text of an HTML fragment as plain text, for a reader of plain text: paragraphs, headings,
// lists and tables are separated by an empty line, <br>, list items, rows and divisions start a
// new line, runs of white space are one space, entities are decoded, scripts, styles and the head
// are left out. Lines keep no trailing spaces; the text ends without white space.
std::string plainTextOfHtml(std::string_view html);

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
// Whether both addresses parse and have the same scheme, host and port (a port left out counts
// as the scheme's own: 80 for http, 443 for https).
bool isSameOrigin(const URLParts& a, const URLParts& b);
bool isSameOrigin(const std::string& a, const std::string& b);

// The media type of a Content-Type field, lower case: "Text/HTML; charset=utf-8" -> "text/html".
std::string mediaTypeOf(const std::string& contentType);

// The address without its fragment.
std::string withoutFragment(const std::string& url);

}  // namespace web
