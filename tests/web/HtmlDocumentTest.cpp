/*
 * Tests of the HTML layer: page summaries with their addresses resolved, the parse's bounds on
 * elements, attributes, depth, cancellation and CPU time, conversion to plain text, page and UTF-8
 * checks, and splitting addresses. `summarizeHtml` and `htmlPageShape` are both run on each
 * bounded page, so the two parses must end for the same reason. The hostile pages come from
 * HostilePages.h. The limits come from WebArchiveLimits.h and are used by name, so the tests
 * follow any change to them.
 */
#include "platform/web/HtmlDocument.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/web/WebArchiveLimits.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/HostilePages.h"

namespace {

using Strings = std::vector<std::string>;

class HtmlDocumentTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_F(HtmlDocumentTest, PagesAreSummarisedWithAddressesResolvedAgainstThePageOrItsBase) {
    struct Case {
        const char* name;
        std::string html;
        std::string title;
        Strings links, frames, styleSheets, images, scripts;
    };
    const std::string page = "https://site.example/guides/a/";
    // The page address ends with a slash, so "../b/" resolves to /guides/b/ and "s.js" to
    // /guides/a/s.js. In the first case the title's line break is collapsed to a space. The "icon"
    // link is not a style sheet, the anchor without href adds nothing, the padded href is trimmed,
    // the protocol-relative frame takes https, and the inline script is not listed.
    const Case cases[] = {
        {"a complete page",
         R"(<!DOCTYPE html><html><head><title>Pro
              settings</title><link rel="stylesheet" href="/css/a.css"><link rel="icon" href="i.png">
              <script src="s.js"></script><script>inline()</script></head><body>
              <a href="../b/">b</a><a name="no-href">x</a><a href=" https://other.example/x ">x</a>
              <img src="img/p.png"><iframe src="//video.example/embed/1"></iframe></body></html>)",
         "Pro settings",
         {"https://site.example/guides/b/", "https://other.example/x"},
         {"https://video.example/embed/1"},
         {"https://site.example/css/a.css"},
         {"https://site.example/guides/a/img/p.png"},
         {"https://site.example/guides/a/s.js"}},
        {"a base changes relative addresses",
         R"(<head><base href="https://cdn.example/root/"><base href="/ignored/"><link rel="alternate StyleSheet" href="x.css"></head><a href="y">)",
         "",
         {"https://cdn.example/root/y"},
         {},
         {"https://cdn.example/root/x.css"},
         {},
         {}},
        {"unclosed tags", "<title>T<a href=b>", "T", {"https://site.example/guides/a/b"}, {}, {}, {}, {}},
        {"frames of a frameset", R"(<frameset><frame src="f1.html"><frame src="f2.html"></frameset>)", "", {},
         {"https://site.example/guides/a/f1.html", "https://site.example/guides/a/f2.html"}, {}, {}, {}},
        {"not HTML at all", "\x89PNG\r\n\x1a\n\0\0\0", "", {}, {}, {}, {}, {}},
        {"empty", "", "", {}, {}, {}, {}, {}},
    };
    // In the base case only the first <base> counts, and the rel list "alternate StyleSheet" still
    // names a style sheet, matched case-insensitively. PNG bytes and empty text both give an empty
    // summary.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto summary = web::summarizeHtml(c.html, page);
        EXPECT_EQ(summary.title, c.title);
        EXPECT_EQ(summary.links, c.links);
        EXPECT_EQ(summary.frames, c.frames);
        EXPECT_EQ(summary.styleSheets, c.styleSheets);
        EXPECT_EQ(summary.images, c.images);
        EXPECT_EQ(summary.scripts, c.scripts);
    }
}

TEST_F(HtmlDocumentTest, DeepNestingAndLongListsStayBounded) {
    std::string deep;
    // 100 000 unclosed divisions go past the depth bound.
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    deep += "<a href=x>";
    (void)web::summarizeHtml(deep, "https://site.example/");  // must neither crash nor exhaust the stack

    std::string many;
    // Ten links more than the cap: the summary keeps exactly maximumSummaryEntries of them.
    for (std::size_t i = 0; i < web::maximumSummaryEntries + 10; ++i) many += "<a href=x>";
    EXPECT_EQ(web::summarizeHtml(many, "https://site.example/").links.size(), web::maximumSummaryEntries);
}

TEST_F(HtmlDocumentTest, AnElementDensePageIsReadUpToItsBoundAtTheCostOfThatMany) {
    // Pages of the largest size an answer may have, made of the elements that cost the parser
    // most for their bytes.
    for (const char* unit : {"<p>", "<i>a</i>", "<a href=x>l</a>", "<p a b c d>", "<!---->", "<br>&amp;", "<?a>", "<a/>",
                             "<![CDATA[<p>]]>", "<script>x</script>"}) {
        SCOPED_TRACE(unit);
        std::string page = "<html><head><title>dense</title></head><body>";
        while (page.size() + std::strlen(unit) < web::maximumResponseBytes) page += unit;
        std::size_t peak = 0;
        web::HtmlPageShape shape;
        web::HtmlSummary summary;
        {
            // HeapPeak measures only inside this block, which covers both parses, so `peak` is the
            // most that either of them held at once.
            vantelo::test::HeapPeak heap;
            shape = web::htmlPageShape(page);
            summary = web::summarizeHtml(page, "https://site.example/");
            peak = heap.bytes();
        }
        // Each page ends at the element bound but still shows a head or body, and its title, since
        // the title comes among the first elements read.
        EXPECT_EQ(shape.end, web::HtmlParseEnd::tooManyElements);
        EXPECT_TRUE(shape.headOrBody);
        EXPECT_EQ(summary.end, web::HtmlParseEnd::tooManyElements);
        EXPECT_EQ(summary.title, "dense") << "summarised from its first elements";
        // The memory bound is checked only where the heap can be measured.
        if (vantelo::test::HeapPeak::available()) {
            EXPECT_LE(peak, web::maximumHtmlParseBytes) << "held at most " << peak / 1024 << " KiB";
        }
    }
    // At the bound the page is read whole: <html>, <head>, <title>, <body> and the paragraphs.
    std::string page = "<html><head><title>t</title></head><body>";
    // The four elements already in the page (<html>, <head>, <title>, <body>) plus
    // maximumHtmlElements - 4 paragraphs make exactly maximumHtmlElements, which still reads as
    // complete. One more <p> goes past the bound.
    for (std::size_t i = 4; i < web::maximumHtmlElements; ++i) page += "<p>";
    EXPECT_EQ(web::htmlPageShape(page).end, web::HtmlParseEnd::complete);
    EXPECT_EQ(web::summarizeHtml(page, "https://site.example/").end, web::HtmlParseEnd::complete);
    EXPECT_EQ(web::htmlPageShape(page + "<p>").end, web::HtmlParseEnd::tooManyElements);
}

TEST_F(HtmlDocumentTest, APageWithATagOfTooManyAttributesIsNotRead) {
    // The attributes are counted as the parser reports the tag, whatever the bytes between them.
    const auto tag = [](std::size_t attributes, const std::string& between) {
        std::string text = "<p";
        for (std::size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + between;
        return text + ">";
    };
    namespace hostile = vantelo::test::hostile;
    const std::string& head = hostile::kHead;
    const std::size_t most = web::maximumHtmlAttributesPerTag;
    // A quoted value holding blanks and '>' is still one attribute, so `most` of them reads
    // complete. With `most + 1`, whether bare or written " = v", the page goes past the bound.
    const std::pair<std::string, web::HtmlParseEnd> cases[] = {
        {head + tag(most, ""), web::HtmlParseEnd::complete},
        {head + tag(most, "=\"x y>z\""), web::HtmlParseEnd::complete},
        {head + tag(most + 1, ""), web::HtmlParseEnd::tooManyAttributes},
        {head + tag(most + 1, " = v"), web::HtmlParseEnd::tooManyAttributes},
        // A quote where a name belongs starts no value: the names after it count.
        {head + "<p \"" + tag(most + 1, "").substr(2), web::HtmlParseEnd::tooManyAttributes},
        // A form feed is no blank to the parser: no quoted value swallows the names after it
        // (which come after "q", one more).
        {hostile::formFeedAttributes(most - 1, false), web::HtmlParseEnd::complete},
        {hostile::formFeedAttributes(most - 1, true), web::HtmlParseEnd::complete},
        {hostile::formFeedAttributes(most, false), web::HtmlParseEnd::tooManyAttributes},
        {hostile::formFeedAttributes(most, true), web::HtmlParseEnd::tooManyAttributes},
    };
    // Both parses must end for the same reason on every page.
    for (const auto& [page, end] : cases) {
        SCOPED_TRACE(page.substr(0, 120));
        EXPECT_EQ(web::htmlPageShape(page).end, end);
        EXPECT_EQ(web::summarizeHtml(page, "https://site.example/").end, end);
    }
}

TEST_F(HtmlDocumentTest, APageNestedDeeperThanTheParserGoesIsNotReadWhole) {
    namespace hostile = vantelo::test::hostile;
    // nested(n) puts the second link at depth n + 4, so this is exactly maximumHtmlDepth.
    const std::size_t deepest = web::maximumHtmlDepth - 4;  // the levels that put the second link at the bound
    const struct {
        const char* name;
        std::string page;
        web::HtmlParseEnd end;
    } cases[] = {
        {"the second link at the bound", hostile::nested(deepest), web::HtmlParseEnd::complete},
        {"one level more", hostile::nested(deepest + 1), web::HtmlParseEnd::tooDeep},
        {"255 divisions", hostile::nested(255), web::HtmlParseEnd::tooDeep},
        {"50 000 divisions", hostile::nested(50'000), web::HtmlParseEnd::tooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto summary = web::summarizeHtml(c.page, "https://site.example/");
        EXPECT_EQ(summary.end, c.end);
        EXPECT_EQ(web::htmlPageShape(c.page).end, c.end);
        // Only a complete parse is expected to have found all three links, the image and the style
        // sheet after the nesting.
        if (c.end == web::HtmlParseEnd::complete) {
            EXPECT_EQ(summary.links, (Strings{"https://site.example/before", "https://site.example/deep", "https://site.example/after"}));
            EXPECT_EQ(summary.images, Strings{"https://site.example/i.png"});
            EXPECT_EQ(summary.styleSheets, Strings{"https://site.example/s.css"});
        }
    }
}

TEST_F(HtmlDocumentTest, AParseStopsAtTheNextElementOnceAskedTo) {
    std::string page = "<html><head><title>t</title></head><body>";
    for (int i = 0; i < 1000; ++i) page += "<a href=x>link</a>";
    // `stop` is asked before each element and answers yes on call stopAfter + 1. With stopAfter 0,
    // the first call stops the parse with `asked` at 1 and no links read. A parse that asked again
    // would push `asked` above stopAfter + 1.
    for (const std::size_t stopAfter : {0, 1, 100}) {
        SCOPED_TRACE(stopAfter);
        std::size_t asked = 0;
        web::HtmlParseBounds bounds;
        bounds.stop = [&] { return asked++ >= stopAfter; };
        const auto summary = web::summarizeHtml(page, "https://site.example/", bounds);
        EXPECT_EQ(summary.end, web::HtmlParseEnd::stopped);
        EXPECT_EQ(asked, stopAfter + 1) << "not asked again once it said stop";
        EXPECT_LE(summary.links.size(), stopAfter);
        // The counter is reset so that the same bounds can be reused to check htmlPageShape.
        asked = 0;
        EXPECT_EQ(web::htmlPageShape(page, bounds).end, web::HtmlParseEnd::stopped);
        EXPECT_EQ(asked, stopAfter + 1);
    }
}

TEST_F(HtmlDocumentTest, AParseIsAskedToGoOnInsideATagAndWithinItsTime) {
    // 80 000 attributes in one tag take the parser tens of seconds before it reports the tag (it
    // compares each with those before it): it is asked every few hundred bytes of it all the same.
    const std::string page = vantelo::test::hostile::formFeedAttributes(80'000, false);
    // Even stopAfter 5 stops within this one tag, because the parse asks inside it.
    for (const std::size_t stopAfter : {0, 1, 5}) {
        SCOPED_TRACE(stopAfter);
        std::size_t asked = 0;
        web::HtmlParseBounds bounds;
        bounds.stop = [&] { return asked++ >= stopAfter; };
        EXPECT_EQ(web::summarizeHtml(page, "https://site.example/", bounds).end, web::HtmlParseEnd::stopped);
        EXPECT_EQ(asked, stopAfter + 1);
    }
    // Its time is asked at the same places: a parse out of time ends there.
    web::HtmlParseBounds bounds;
    // A limit of zero seconds is already passed at the first check, so the parse ends as tooSlow
    // and parseProblem reports the limit in its text.
    bounds.maximumCpuSeconds = 0;
    const auto summary = web::summarizeHtml(page, "https://site.example/", bounds);
    EXPECT_EQ(summary.end, web::HtmlParseEnd::tooSlow);
    EXPECT_EQ(web::parseProblem(summary.end, bounds), "not read within 0 s");
}

TEST_F(HtmlDocumentTest, AnHtmlFragmentReadsAsPlainTextWithItsParagraphsAndLineBreaks) {
    // The cases show the rules. A paragraph, a list or a heading ends with a blank line, while
    // <br> and a division end with one line break. Runs of blanks collapse to one space and the
    // ends are trimmed. Entities are decoded, including named and numeric ones. Head, style and
    // script text is dropped, and paragraphs with nothing but blanks in them give "".
    const std::pair<std::string, std::string> cases[] = {
        {"<p>Hello team,</p><p>Here is my feedback:</p>", "Hello team,\n\nHere is my feedback:"},
        {"one<br>two<br/><br>three", "one\ntwo\n\nthree"},
        {"<p>Screen: </p><p>  Text:\n  spread\tover   lines </p>", "Screen:\n\nText: spread over lines"},
        {"<br><br>---<br>Device: A &amp; B &lt;1&gt;, caf&eacute; &#8364;", "\n\n---\nDevice: A & B <1>, caf\u00e9 \u20ac"},
        {"<ul><li>one</li><li>two</li></ul>after", "one\ntwo\n\nafter"},
        {"<div>a</div><div>b</div>", "a\nb"},
        {"<h1>Title</h1>text", "Title\n\ntext"},
        {"<head><title>T</title><style>p{}</style></head><p>x<script>alert(1)</script></p>", "x"},
        {"plain text, no tags", "plain text, no tags"},
        {"", ""},
        {"<p></p><p> </p>", ""},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(web::plainTextOfHtml(html), text) << html;
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    (void)web::plainTextOfHtml(deep + "deep");  // must neither crash nor exhaust the stack
}

TEST_F(HtmlDocumentTest, APageHasAHeadOrABodyOfItsOwnAndIsUtf8Text) {
    const std::pair<std::string, bool> documents[] = {
        {"<html><head><title>A</title></head></html>", true},
        {"<!DOCTYPE html><body>x</body>", true},
        {"<HTML><HEAD><TITLE>T</TITLE></HEAD></HTML>", true},
        {"Just words", false},
        {"<p>a paragraph</p>", false},
        {"<title>only a title</title>", false},
        {"", false},
        {"\x89PNG\r\n\x1a\n", false},
    };
    // A page needs its own <head> or <body>, in any case; text, a paragraph or a title alone is
    // not enough.
    for (const auto& [html, page] : documents) EXPECT_EQ(web::hasHeadOrBody(html), page) << html;
    EXPECT_TRUE(web::isUtf8Text("caf\u00e9 \u20ac"));
    EXPECT_FALSE(web::isUtf8Text("caf\xe9"));
    // The length is given so that the NUL byte is part of the text; NUL fails the check.
    EXPECT_FALSE(web::isUtf8Text(std::string("a\0b", 3)));
    // Byte sequences shaped like UTF-8 that are not: an overlong "/", a surrogate, past U+10FFFF.
    for (const char* invalid : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) EXPECT_FALSE(web::isUtf8Text(invalid)) << invalid;
}

TEST_F(HtmlDocumentTest, AddressesSplitIntoWhatTheWebLayerDecidesOn) {
    // The scheme and host come back in lowercase, the port as a number, and the path with %20
    // decoded to a space.
    auto parts = web::splitURL("HTTPS://Site.Example:8443/guides/a%20b/?q=1#f");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "https");
    EXPECT_EQ(parts->host, "site.example");
    EXPECT_EQ(parts->port, 8443);
    EXPECT_EQ(parts->path, "/guides/a b/");
    auto file = web::splitURL("file:///tmp/c/$cache$x.webarchive");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scheme, "file");
    EXPECT_EQ(file->host, "");
    EXPECT_EQ(file->path, "/tmp/c/$cache$x.webarchive");
    EXPECT_FALSE(web::splitURL("no scheme here"));
    // The length makes the NUL part of the address, and such an address does not split.
    EXPECT_FALSE(web::splitURL(std::string("http://a\0b/", 11)));
    EXPECT_EQ(web::withoutFragment("https://a.example/x?y#z"), "https://a.example/x?y");
    // "../z" from /x/y climbs to the root, and the reference keeps its own query and fragment.
    EXPECT_EQ(web::resolveURL("https://a.example/x/y", "../z?q#f"), "https://a.example/z?q#f");
}

}  // namespace
