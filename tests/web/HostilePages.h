#pragma once
// Pages built against the HTML parser rather than for a reader: each costs the parser far more
// than its bytes, or makes it give up before the end without saying so. Shared by the tests of
// the page reading, the archive builder, the guides' archives and the program.
#include <cstddef>
#include <string>

namespace vantelo::test::hostile {

inline const std::string kHead = "<html><head><title>t</title></head><body>";

// One <p> with `attributes` attributes after a first one whose value, to a reader that takes a
// form feed for a blank, swallows all the others: the parser takes a form feed for part of a
// name, and reads them all (`formFeedBeforeQuote`: `q=\f"`; `formFeedInName`: `q\f="`).
inline std::string formFeedAttributes(std::size_t attributes, bool formFeedInName) {
    std::string page = kHead + (formFeedInName ? "<p q\f=\"" : "<p q=\f\"");
    for (std::size_t i = 0; i < attributes; ++i) page += " a" + std::to_string(i);
    return page + "\">";
}

// `unit` repeated up to `bytes`, after a head.
inline std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string page = kHead;
    while (page.size() + unit.size() <= bytes) page += unit;
    return page;
}

// A link, `levels` nested divisions around a second link, and a third link with an image and a
// style sheet after them, all of which a reader of the whole page finds. The second link is
// `levels` + 4 deep: in <html>, <body> and the first link.
inline std::string nested(std::size_t levels) {
    std::string page = "<html><body><a href=/before>";
    for (std::size_t i = 0; i < levels; ++i) page += "<div>";
    page += "<a href=/deep>deep</a>";
    for (std::size_t i = 0; i < levels; ++i) page += "</div>";
    return page + "<a href=/after><img src=/i.png></a><link rel=stylesheet href=/s.css>";
}

}  // namespace vantelo::test::hostile
