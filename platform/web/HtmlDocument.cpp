#include "platform/web/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Utf8.h"

namespace web {
namespace {

void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct URIDeleter {
    void operator()(xmlURI* uri) const { xmlFreeURI(uri); }
};
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

bool named(const xmlNode* node, const char* name) {
    return node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::optional<std::string> attribute(xmlNode* node, const char* name) {
    std::unique_ptr<xmlChar, XmlCharDeleter> value(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    if (!value) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value.get()));
}

std::string trimmed(const std::string& text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    auto end = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return begin < end ? std::string(begin, end) : std::string();
}

std::string collapsedText(xmlNode* node) {
    std::unique_ptr<xmlChar, XmlCharDeleter> content(xmlNodeGetContent(node));
    if (!content) return {};
    std::string out;
    bool space = false;
    for (const char* p = reinterpret_cast<const char*>(content.get()); *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += *p;
        }
    }
    return out;
}

bool isStyleSheetLink(xmlNode* node) {
    auto rel = attribute(node, "rel");
    if (!rel) return false;
    std::string lower = *rel;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // rel is a list of tokens: "stylesheet", "alternate stylesheet"...
    std::size_t start = 0;
    while (start < lower.size()) {
        auto end = lower.find_first_of(" \t\n\r\f", start);
        if (end == std::string::npos) end = lower.size();
        if (lower.compare(start, end - start, "stylesheet") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Walks every node below `root` in document order without recursion (a page nested thousands deep
// must not exhaust the stack): `enter` on the way down (false: its children are skipped), `leave`
// for an element once its children are done.
template <typename Enter, typename Leave>
void walk(xmlDoc* doc, xmlNode* root, Enter enter, Leave leave) {
    xmlNode* node = root;
    while (node) {
        if (enter(node) && node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        if (node->type == XML_ELEMENT_NODE) leave(node);
        while (node && !node->next) {
            node = node->parent;
            if (node == reinterpret_cast<xmlNode*>(doc)) {
                node = nullptr;
            } else if (node) {
                leave(node);
            }
        }
        if (node) node = node->next;
    }
}

constexpr int lenientParsing = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

// A page's tree costs many times the page: one tree at a time in the process keeps what parsing
// costs the cost of one page, however many builds and views read pages at once. Timed: a parse
// waiting for its turn still answers its stop.
std::timed_mutex& parseTurn() {
    static auto* mutex = new std::timed_mutex;
    return *mutex;
}

// The most the parser is handed at a time. The parser asks for more as it consumes the page,
// inside a tag as much as between them, and each time the parse is asked whether to go on: a
// tag whose reading takes seconds (the parser compares each of its attributes with those before
// it) is stopped within a few hundred bytes of it.
constexpr std::size_t parsePieceBytes = 512;

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The parse's own state, reached from the parser's callbacks: what it produced so far, counted
// as the parser reports it (never guessed from the page's bytes), and the tree builder's own
// callbacks, which the counting ones hand on to.
struct ParseCount {
    const HtmlParseBounds* bounds = nullptr;
    xmlParserCtxtPtr context = nullptr;
    std::string_view page;  // what is left to hand the parser
    double cpuStart = 0;
    std::size_t elements = 0;
    std::size_t depth = 0;
    HtmlParseEnd end = HtmlParseEnd::complete;
    xmlSAXHandler builder{};
};

ParseCount& countOf(void* context) { return *static_cast<ParseCount*>(static_cast<xmlParserCtxtPtr>(context)->_private); }

// Whether the parse may go on: within its bounds and not asked to stop. Records why not.
bool withinBounds(ParseCount& count) {
    if (count.end != HtmlParseEnd::complete) return false;
    if (count.elements > count.bounds->maximumElements) {
        count.end = HtmlParseEnd::tooManyElements;
    } else if (count.depth > maximumHtmlDepth) {
        count.end = HtmlParseEnd::tooDeep;
    } else if (count.bounds->stop && count.bounds->stop()) {
        count.end = HtmlParseEnd::stopped;
    }
    return count.end == HtmlParseEnd::complete;
}

// Counts `added` nodes; stops the parser once past a bound or asked to stop.
bool goOn(void* context, std::size_t added) {
    ParseCount& count = countOf(context);
    if (count.end != HtmlParseEnd::complete) return false;
    count.elements += added;
    if (withinBounds(count)) return true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    return false;
}

// The parser's input: the page, a piece at a time, each time the parse's bounds are asked. Ends
// the input (rather than stopping the parser, whose input this is in the middle of reading) when
// the parse is to end; the parser then ends at the next node it reports.
int readPiece(void* context, char* buffer, int length) {
    auto& count = *static_cast<ParseCount*>(context);
    if (count.end == HtmlParseEnd::complete && count.bounds->maximumCpuSeconds >= 0 &&
        threadCpuSeconds() - count.cpuStart >= count.bounds->maximumCpuSeconds) {
        count.end = HtmlParseEnd::tooSlow;
    }
    if (!withinBounds(count) || length <= 0) return 0;
    const std::size_t size = std::min({count.page.size(), parsePieceBytes, static_cast<std::size_t>(length)});
    std::memcpy(buffer, count.page.data(), size);
    count.page.remove_prefix(size);
    return static_cast<int>(size);
}

void countedStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    ParseCount& count = countOf(context);
    std::size_t added = 1;
    for (const xmlChar** at = attributes; at && *at; at += 2) ++added;
    ++count.depth;
    if (added - 1 > maximumHtmlAttributesPerTag && count.end == HtmlParseEnd::complete) {
        count.end = HtmlParseEnd::tooManyAttributes;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }
    goOn(context, added);
    // Built even when it is the one past a bound: the parser ends the elements it started
    // whatever happens, and the tree builder must have started them.
    count.builder.startElement(context, name, attributes);
}

void countedEndElement(void* context, const xmlChar* name) {
    ParseCount& count = countOf(context);
    if (count.depth > 0) --count.depth;
    count.builder.endElement(context, name);
}

void countedCharacters(void* context, const xmlChar* text, int length) {
    if (goOn(context, 0)) countOf(context).builder.characters(context, text, length);
}

void countedIgnorableWhitespace(void* context, const xmlChar* text, int length) {
    if (goOn(context, 0) && countOf(context).builder.ignorableWhitespace) {
        countOf(context).builder.ignorableWhitespace(context, text, length);
    }
}

// Each of these makes a node of its own.
void countedCdataBlock(void* context, const xmlChar* text, int length) {
    if (goOn(context, 1)) countOf(context).builder.cdataBlock(context, text, length);
}

void countedComment(void* context, const xmlChar* text) {
    if (goOn(context, 1)) countOf(context).builder.comment(context, text);
}

void countedProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    if (goOn(context, 1)) countOf(context).builder.processingInstruction(context, target, data);
}

void countedReference(void* context, const xmlChar* name) {
    if (goOn(context, 1)) countOf(context).builder.reference(context, name);
}

void countedInternalSubset(void* context, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID) {
    if (goOn(context, 1)) countOf(context).builder.internalSubset(context, name, externalID, systemID);
}

// The counting callbacks in place of the tree builder's, each only where the builder has one.
void countEveryNode(xmlSAXHandler& sax, ParseCount& count) {
    count.builder = sax;
    sax.startElement = countedStartElement;
    sax.endElement = countedEndElement;
    sax.characters = countedCharacters;
    sax.ignorableWhitespace = countedIgnorableWhitespace;
    sax.cdataBlock = count.builder.cdataBlock ? countedCdataBlock : nullptr;
    sax.comment = count.builder.comment ? countedComment : nullptr;
    sax.processingInstruction = count.builder.processingInstruction ? countedProcessingInstruction : nullptr;
    sax.reference = count.builder.reference ? countedReference : nullptr;
    sax.internalSubset = count.builder.internalSubset ? countedInternalSubset : nullptr;
    // Callbacks of the XML parser's newer interface the HTML parser does not call.
    sax.startElementNs = nullptr;
    sax.endElementNs = nullptr;
}

// A page's tree, with the process's turn to hold one (given back once the tree is gone).
struct ParsedHtml {
    std::unique_lock<std::timed_mutex> turn;
    std::unique_ptr<xmlDoc, DocumentDeleter> doc;
    HtmlParseEnd end = HtmlParseEnd::complete;
};

ParsedHtml parseHtml(std::string_view html, const char* url, const char* encoding, int options,
                     const HtmlParseBounds& bounds) {
    initialiseLibxml();
    ParsedHtml parsed;
    html = html.substr(0, std::min(html.size(), maximumSummarisedHtmlSize));
    if (html.empty()) return parsed;
    parsed.turn = std::unique_lock(parseTurn(), std::defer_lock);
    while (!parsed.turn.try_lock_for(std::chrono::milliseconds(50))) {
        if (bounds.stop && bounds.stop()) {
            parsed.end = HtmlParseEnd::stopped;
            return parsed;
        }
    }
    // Asked again once the turn came: the wait for it may have been long enough to stop.
    if (bounds.stop && bounds.stop()) {
        parsed.end = HtmlParseEnd::stopped;
        return parsed;
    }
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context) return parsed;
    ParseCount count;
    count.bounds = &bounds;
    count.context = context;
    count.page = html;
    count.cpuStart = threadCpuSeconds();
    countEveryNode(*context->sax, count);
    context->_private = &count;
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(readPiece, nullptr, &count, XML_CHAR_ENCODING_NONE);
    xmlParserInputPtr input = buffer ? xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
    if (!input) {
        if (buffer) xmlFreeParserInputBuffer(buffer);
        htmlFreeParserCtxt(context);
        return parsed;
    }
    inputPush(context, input);
    htmlCtxtUseOptions(context, options);
    if (url && context->input && !context->input->filename) {
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
    }
    if (encoding) {
        // As the parser's own reading functions do: the encoding named wins over one the page names.
        if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding)) {
            xmlSwitchToEncoding(context, handler);
            if (context->input->encoding) xmlFree(const_cast<xmlChar*>(context->input->encoding));
            context->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(encoding));
        }
    }
    htmlParseDocument(context);
    // The parser gives up on its own before the end of some pages (nested deeper than its tree
    // builder goes, a token past its lookup limit) and says so only by having stopped: a parse
    // that was not stopped here but did not hand over the whole page did not read it whole.
    if (count.end == HtmlParseEnd::complete && (context->disableSAX != 0 || !count.page.empty())) {
        count.end = HtmlParseEnd::cutShort;
    }
    parsed.doc.reset(context->myDoc);
    context->myDoc = nullptr;
    htmlFreeParserCtxt(context);
    parsed.end = count.end;
    return parsed;
}

bool isAnyOf(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (named(node, name)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> parseProblem(HtmlParseEnd end, const HtmlParseBounds& bounds) {
    switch (end) {
        case HtmlParseEnd::complete: return std::nullopt;
        case HtmlParseEnd::tooManyElements: return "more than " + std::to_string(bounds.maximumElements) + " elements";
        case HtmlParseEnd::stopped: return "parse stopped";
        case HtmlParseEnd::tooManyAttributes:
            return "a tag with more than " + std::to_string(maximumHtmlAttributesPerTag) + " attributes";
        case HtmlParseEnd::tooDeep: return "elements nested more than " + std::to_string(maximumHtmlDepth) + " deep";
        case HtmlParseEnd::cutShort: return "the parser gave up before the end of the page";
        case HtmlParseEnd::tooSlow:
            return "not read within " + std::to_string(static_cast<int>(bounds.maximumCpuSeconds)) + " s";
    }
    return std::nullopt;
}

HtmlPageShape htmlPageShape(std::string_view html, const HtmlParseBounds& bounds) {
    // Without implied elements: bare text or a lone paragraph gets no <body> from the parser.
    auto parsed = parseHtml(html, nullptr, nullptr, lenientParsing | HTML_PARSE_NOIMPLIED, bounds);
    HtmlPageShape shape;
    shape.end = parsed.end;
    if (!parsed.doc) return shape;
    xmlDoc* doc = parsed.doc.get();
    walk(doc, doc->children, [&](xmlNode* node) {
        if (node->type == XML_ELEMENT_NODE && (named(node, "head") || named(node, "body"))) shape.headOrBody = true;
        return !shape.headOrBody;
    }, [](xmlNode*) {});
    return shape;
}

bool hasHeadOrBody(std::string_view html) { return htmlPageShape(html).headOrBody; }

bool isUtf8Text(std::string_view text) {
    return text.find('\0') == std::string_view::npos && foundation::isValidUtf8(text);
}

std::string plainTextOfHtml(std::string_view html) {
    auto parsed = parseHtml(html, nullptr, "UTF-8", lenientParsing, {});
    auto& doc = parsed.doc;
    if (!doc) return {};
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) return {};
    std::string text;
    bool space = false;  // white space seen since the last character written
    const auto trimLine = [&] {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    };
    // At least `count` line ends at the end of the text, none at its start.
    const auto breakLines = [&](std::size_t count) {
        trimLine();
        space = false;
        if (text.empty()) return;
        std::size_t ends = 0;
        while (ends < text.size() && text[text.size() - 1 - ends] == '\n') ++ends;
        if (ends < count) text.append(count - ends, '\n');
    };
    const auto paragraph = [](const xmlNode* node) {
        return isAnyOf(node, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl", "blockquote", "pre", "table", "hr"});
    };
    const auto line = [](const xmlNode* node) {
        return isAnyOf(node, {"div", "li", "tr", "dt", "dd", "section", "article", "header", "footer", "address", "main",
                              "nav", "form", "figure", "figcaption"});
    };
    walk(doc.get(), root, [&](xmlNode* node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            for (const char* p = reinterpret_cast<const char*>(node->content); p && *p; ++p) {
                if (std::isspace(static_cast<unsigned char>(*p))) {
                    space = true;
                    continue;
                }
                if (space && !text.empty() && text.back() != '\n') text += ' ';
                space = false;
                text += *p;
            }
            return false;
        }
        if (node->type != XML_ELEMENT_NODE) return false;
        if (isAnyOf(node, {"head", "script", "style", "template", "noscript", "title"})) return false;
        if (named(node, "br")) {
            trimLine();
            space = false;
            text += '\n';
        } else if (paragraph(node)) {
            breakLines(2);
        } else if (line(node)) {
            breakLines(1);
        }
        return true;
    }, [&](xmlNode* node) {
        if (paragraph(node)) {
            breakLines(2);
        } else if (line(node)) {
            breakLines(1);
        }
    });
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::optional<std::string> resolveURL(const std::string& base, const std::string& reference) {
    initialiseLibxml();
    // Browsers strip surrounding whitespace from attribute addresses before resolving.
    const std::string ref = trimmed(reference);
    if (ref.find('\0') != std::string::npos || base.find('\0') != std::string::npos) return std::nullopt;
    std::unique_ptr<xmlChar, XmlCharDeleter> built(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(ref.c_str()), reinterpret_cast<const xmlChar*>(base.c_str())));
    if (!built) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(built.get()));
}

std::optional<URLParts> splitURL(const std::string& url) {
    initialiseLibxml();
    if (url.find('\0') != std::string::npos) return std::nullopt;
    std::unique_ptr<xmlURI, URIDeleter> uri(xmlParseURI(url.c_str()));
    if (!uri || !uri->scheme) return std::nullopt;
    URLParts parts;
    parts.scheme = uri->scheme;
    std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (uri->server) {
        parts.host = uri->server;
        std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    }
    parts.port = uri->port > 0 ? uri->port : 0;
    if (uri->path) parts.path = uri->path;
    return parts;
}

bool isSameOrigin(const URLParts& a, const URLParts& b) {
    const auto port = [](const URLParts& parts) {
        if (parts.port != 0) return parts.port;
        return parts.scheme == "https" ? 443 : parts.scheme == "http" ? 80 : 0;
    };
    return a.scheme == b.scheme && a.host == b.host && port(a) == port(b);
}

bool isSameOrigin(const std::string& a, const std::string& b) {
    const auto x = splitURL(a);
    const auto y = splitURL(b);
    return x && y && isSameOrigin(*x, *y);
}

std::string mediaTypeOf(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type;
}

std::string withoutFragment(const std::string& url) {
    auto hash = url.find('#');
    return hash == std::string::npos ? url : url.substr(0, hash);
}

HtmlSummary summarizeHtml(std::string_view html, const std::string& pageURL, const HtmlParseBounds& bounds) {
    HtmlSummary summary;
    auto parsed = parseHtml(html, pageURL.c_str(), nullptr, lenientParsing, bounds);
    summary.end = parsed.end;
    auto& doc = parsed.doc;
    if (!doc) return summary;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) return summary;

    // The first <base href> changes what every relative address means.
    std::string base = pageURL;
    bool baseSeen = false;
    const auto add = [&](std::vector<std::string>& list, const std::optional<std::string>& reference) {
        if (!reference || list.size() >= maximumSummaryEntries) return;
        if (auto resolved = resolveURL(base, *reference)) list.push_back(*resolved);
    };

    bool titleSeen = false;
    walk(doc.get(), root, [&](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE) return true;
        if (named(node, "base") && !baseSeen) {
            if (auto href = attribute(node, "href")) {
                baseSeen = true;
                if (auto resolved = resolveURL(pageURL, *href)) base = *resolved;
            }
        } else if (named(node, "title") && !titleSeen) {
            titleSeen = true;
            summary.title = collapsedText(node);
        } else if (named(node, "a")) {
            add(summary.links, attribute(node, "href"));
        } else if (named(node, "iframe") || named(node, "frame")) {
            add(summary.frames, attribute(node, "src"));
        } else if (named(node, "link") && isStyleSheetLink(node)) {
            add(summary.styleSheets, attribute(node, "href"));
        } else if (named(node, "img")) {
            add(summary.images, attribute(node, "src"));
        } else if (named(node, "script")) {
            add(summary.scripts, attribute(node, "src"));
        }
        return true;
    }, [](xmlNode*) {});
    return summary;
}

}  // namespace web
