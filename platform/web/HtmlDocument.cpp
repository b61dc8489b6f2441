#include "platform/web/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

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

}  // namespace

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

HtmlSummary summarizeHtml(std::string_view html, const std::string& pageURL) {
    initialiseLibxml();
    HtmlSummary summary;
    const auto size = static_cast<int>(std::min(html.size(), maximumSummarisedHtmlSize));
    if (size == 0) return summary;
    std::unique_ptr<xmlDoc, DocumentDeleter> doc(
        htmlReadMemory(html.data(), size, pageURL.c_str(), nullptr,
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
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

    // Iterative walk: a page nested thousands deep must not exhaust the stack.
    xmlNode* node = root;
    bool titleSeen = false;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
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
        }
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next) {
            node = node->parent;
            if (node == reinterpret_cast<xmlNode*>(doc.get())) node = nullptr;
        }
        if (node) node = node->next;
    }
    return summary;
}

}  // namespace web
