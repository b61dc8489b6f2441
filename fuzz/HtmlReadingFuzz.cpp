// fuzz-link: platform_web PkgConfig::LIBXML2
// The input is a page as a server sends it, read as the web layer reads every page
// (`web::summarizeHtml`, `web::htmlPageShape`) within its bounds, and within a small bound of
// elements. The reading must
// say how it ended truthfully: checked against the same parser reading the same page without a
// tree and without bounds, which counts what the tokenizer produced (nodes, the deepest nesting,
// the most attributes in a tag). A reading that says `complete` read a page within every bound;
// one that says it stopped at a bound read a page past it. Each input's memory and time are
// bounded by the options in HtmlReading.options (`-malloc_limit_mb`, `-timeout`).
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/web/HtmlDocument.h"

namespace {

struct Counted {
    std::string_view page;
    std::size_t nodes = 0;
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t mostAttributes = 0;
};

// The count under way (inputs are read one at a time).
Counted* current = nullptr;

Counted& countedOf(void*) { return *current; }

void startElement(void* context, const xmlChar*, const xmlChar** attributes) {
    Counted& counted = countedOf(context);
    std::size_t count = 0;
    for (const xmlChar** at = attributes; at && *at; at += 2) ++count;
    counted.nodes += 1 + count;
    counted.deepest = std::max(counted.deepest, ++counted.depth);
    counted.mostAttributes = std::max(counted.mostAttributes, count);
}
void endElement(void* context, const xmlChar*) {
    Counted& counted = countedOf(context);
    if (counted.depth > 0) --counted.depth;
}
void oneNode(void* context, const xmlChar*) { ++countedOf(context).nodes; }
void oneNodeOfText(void* context, const xmlChar*, int) { ++countedOf(context).nodes; }
void processingInstruction(void* context, const xmlChar*, const xmlChar*) { ++countedOf(context).nodes; }
void internalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*) { ++countedOf(context).nodes; }

// The page a piece at a time, as the web layer hands it over.
int readPiece(void* context, char* buffer, int length) {
    auto& page = static_cast<Counted*>(context)->page;
    const auto size = std::min<std::size_t>({page.size(), 512, static_cast<std::size_t>(std::max(length, 0))});
    std::memcpy(buffer, page.data(), size);
    page.remove_prefix(size);
    return static_cast<int>(size);
}

// What the parser's tokenizer produces of the page, without a tree or bounds.
Counted countWithoutBounds(std::string_view page) {
    Counted counted;
    counted.page = page;
    xmlSAXHandler sax{};
    sax.startElement = startElement;
    sax.endElement = endElement;
    sax.comment = oneNode;
    sax.reference = oneNode;
    sax.cdataBlock = oneNodeOfText;
    sax.processingInstruction = processingInstruction;
    sax.internalSubset = internalSubset;
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context) __builtin_trap();
    *context->sax = sax;
    current = &counted;
    htmlDocPtr doc = htmlCtxtReadIO(context, readPiece, nullptr, &counted, nullptr, nullptr,
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (doc) xmlFreeDoc(doc);
    htmlFreeParserCtxt(context);
    return counted;
}


// Whether the reading's end under `bounds` is the truth about the page, as `counted` saw it.
void checkReading(const std::string& page, const Counted& counted, const web::HtmlParseBounds& bounds) {
    const auto summary = web::summarizeHtml(page, "https://site.example/a/", bounds);
    if ((summary.end == web::HtmlParseEnd::complete) != !web::parseProblem(summary.end, bounds)) __builtin_trap();
    if (summary.end == web::HtmlParseEnd::stopped) __builtin_trap();  // nothing asked it to
    const bool deep = counted.deepest > web::maximumHtmlDepth;
    const bool wide = counted.mostAttributes > web::maximumHtmlAttributesPerTag;
    const bool many = counted.nodes > bounds.maximumElements;
    switch (summary.end) {
        case web::HtmlParseEnd::complete:
            if (deep || wide || many) __builtin_trap();  // reported whole, not read whole
            break;
        case web::HtmlParseEnd::tooDeep: if (!deep) __builtin_trap(); break;
        case web::HtmlParseEnd::tooManyAttributes: if (!wide) __builtin_trap(); break;
        case web::HtmlParseEnd::tooManyElements: if (!many) __builtin_trap(); break;
        default: break;  // out of time (the machine's), or the parser gave up (never complete)
    }
    // The shape's reading says how it ended too. Without the elements the parser implies it
    // makes fewer nodes, and less deep, than the count: only its tags' attributes compare.
    const auto shape = web::htmlPageShape(page, bounds);
    if ((shape.end == web::HtmlParseEnd::complete) != !web::parseProblem(shape.end, bounds)) __builtin_trap();
    if (shape.end == web::HtmlParseEnd::complete && wide) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const Counted counted = countWithoutBounds(page);
    // The web layer's own bounds, and a bound of elements small inputs reach.
    for (const std::size_t elements : {web::maximumHtmlElements, std::size_t{200}}) {
        web::HtmlParseBounds bounds;
        bounds.maximumElements = elements;
        checkReading(page, counted, bounds);
    }
    return 0;
}
