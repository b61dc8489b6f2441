#pragma once
// What the headless web view and the archive builder need of a page: its title, the addresses it
// links to, the frames it embeds and the style sheets, images and scripts it loads, every address
// resolved against the page's own (or its <base href>). Parsed leniently, as browsers do: any
// bytes give a summary, possibly empty. Also the few address operations the web layer needs.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Most elements a page may have for the web layer to read it whole; each attribute and comment
// counts as one too, as do processing instructions, CDATA and the doctype. What reading a page costs is its parser's tree, a few hundred bytes an
// element where the page spends a few: a page of 4 MiB made of bare "<p>" would be a tree of
// some 200 MB. A guide page has some thousands of elements.
inline constexpr std::size_t maximumHtmlElements = 40'000;
// What reading one page costs at most, in bytes: its tree, the parser's copy of the page (of at
// most `WebArchiveLimits.h`'s 4 MiB, the largest answer kept) and the parser's own state.
// Measured on the densest kinds of page: 13.4 MiB (`AnElementDensePageIsReadUpToItsBoundAtTheCostOfThatMany`).
inline constexpr std::size_t maximumHtmlParseBytes = 16 * 1024 * 1024;

// Most attributes one tag may have for the web layer to read the page, counted as the parser
// reports the tag; a real tag has a few.
inline constexpr std::size_t maximumHtmlAttributesPerTag = 500;

// How deep elements may be nested for the web layer to read the page: the parser's tree builder
// gives up past 256 levels (silently, leaving the rest of the page out), so a page nested deeper
// is not read whole.
inline constexpr std::size_t maximumHtmlDepth = 256;

// How the parse of a page ended: it read the whole page; or it stopped at the node past the
// elements' bound, at a tag past the attributes' bound, at an element nested past the depth's
// bound, when asked to stop, or once its time was spent; or the parser itself gave up before the
// end of the page.
enum class HtmlParseEnd { complete, tooManyElements, stopped, tooManyAttributes, tooDeep, cutShort, tooSlow };

// What ends a parse before the end of the page. Every bound is counted from what the parser
// reports as it reads (elements, attributes, text, comments, processing instructions, CDATA, how
// deep it is), never guessed from the page's bytes. Pages are parsed one at a time in the whole
// process, whatever the thread: a caller waits for the parse under way to end, answering its
// stop while it waits.
struct HtmlParseBounds {
    std::size_t maximumElements = maximumHtmlElements;
    // Asked at each node the parser reports and each time it takes a piece of the page (a few
    // hundred bytes, inside a tag as between them): true stops the parse there (whoever waits
    // for it has gone, the program is ending). None: never.
    std::function<bool()> stop;
    // The processor time the parse may take, on the thread that parses; asked with the stop at
    // each piece of the page. Negative: none.
    double maximumCpuSeconds = 60;
};

// Why a parse that ended that way did not read the page; none for a complete one.
std::optional<std::string> parseProblem(HtmlParseEnd end, const HtmlParseBounds& bounds);

struct HtmlSummary {
    std::string title;  // whitespace collapsed
    std::vector<std::string> links;        // <a href>, in document order
    std::vector<std::string> frames;       // <iframe src>, <frame src>
    std::vector<std::string> styleSheets;  // <link rel="stylesheet" href>
    std::vector<std::string> images;       // <img src>
    std::vector<std::string> scripts;      // <script src>
    // Complete, or summarised from the elements read before the parse ended.
    HtmlParseEnd end = HtmlParseEnd::complete;
};

// Pages above this size are summarised from their first bytes only.
inline constexpr std::size_t maximumSummarisedHtmlSize = 8 * 1024 * 1024;
// Each list stops growing at this many entries.
inline constexpr std::size_t maximumSummaryEntries = 4096;

HtmlSummary summarizeHtml(std::string_view html, const std::string& pageURL, const HtmlParseBounds& bounds = {});

// Whether the bytes are a document with a <head> or a <body> element of its own (one the parser
// would only imply, around bare text, does not count), and how the parse that found it out ended.
// Looked for in the first `maximumSummarisedHtmlSize` bytes.
struct HtmlPageShape {
    bool headOrBody = false;
    HtmlParseEnd end = HtmlParseEnd::complete;
};
HtmlPageShape htmlPageShape(std::string_view html, const HtmlParseBounds& bounds = {});
bool hasHeadOrBody(std::string_view html);
// Whether the bytes are UTF-8 text: well formed as the platform keeps its texts (foundation::isValidUtf8),
// without NUL characters.
bool isUtf8Text(std::string_view text);

// The text of an HTML fragment as plain text, for a reader of plain text: paragraphs, headings,
// lists and tables are separated by an empty line, <br>, list items, rows and divisions start a
// new line, runs of white space are one space, entities are decoded, scripts, styles and the head
// are left out. Lines keep no trailing spaces; the text ends without white space. A fragment past
// `maximumHtmlElements` gives the text of its first elements.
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
