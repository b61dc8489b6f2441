/*
 * Tests for web::buildWebArchive. Each test serves pages and resources from a LoopbackSite, starts
 * a build whose one completion is caught in an Outcome, then drives transfers and queues until
 * they are done and reads the archive back with WebArchive::read. The checks compare the main
 * resource, the kept subresources and the exact error strings. The cases cover which subresources
 * are kept (origin, asked-for type, content encoding, size limits) and which pages are refused.
 * They also cover timeouts, cancelling, writing to a file and the style sheet url() scanner.
 * TestEnvironment supplies the clock (advanceBy) and runs pending queue work (drain), so tests
 * decide when completions may run.
 */
#include "platform/web/WebArchiveBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URLSession.h"
#include "platform/web/WebArchive.h"
#include "platform/web/WebArchiveLimits.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/HostilePages.h"
#include "tests/web/LoopbackSite.h"

namespace {

// What a build's completion handler saw. calls counts deliveries, so a test can check the handler
// ran exactly once; archive holds the bytes only when an archive was produced.
struct Outcome {
    int calls = 0;
    bool onMainQueue = false;
    std::optional<std::string> archive;
    std::vector<std::string> errors;
};

// Fixture shared by most tests: a site whose page at /guides/a/ exercises relative, absolute,
// missing, file: and data: references, plus a style sheet that names images through url().
class WebArchiveBuilderTest : public ::testing::Test {
protected:
    WebArchiveBuilderTest() {
        // The photo is named twice, the second time with a fragment, so a test can check it is
        // fetched once. /img/missing.png is never set, and the first test expects it to answer
        // 404.
        site.setHtml("/guides/a/", R"(<html><head><title>A</title>
            <link rel="stylesheet" href="/css/site.css"><script src="/js/guide.js"></script></head>
            <body><img src="img/photo.png"><img src="img/photo.png#again"><img src="/img/missing.png">
            <img src="file:///etc/passwd"><img src="data:image/png;base64,AAAA"></body></html>)");
        // "../img/bg.png" resolves against /css/site.css to /img/bg.png, which is served below.
        // The data: and file: url() values are expected to be skipped without an error.
        site.set("/css/site.css", {200, "text/css", R"(body { background: url("../img/bg.png") }
            .x { background: url( data:image/png;base64,AAAA ) } .y { background: url(file:///etc/passwd) })"});
        site.set("/img/bg.png", {200, "image/png", "bg"});
        // The relative "img/photo.png" resolves against /guides/a/, hence this path.
        site.set("/guides/a/img/photo.png", {200, "image/png", "photo"});
        // The charset parameter is not kept: the first test expects the archive to record plain
        // "application/javascript".
        site.set("/js/guide.js", {200, "application/javascript; charset=utf-8", "init()"});
    }

    // Starts a build and returns the Outcome it shares with the handler, so the handler can fill
    // it whenever it runs. The returned build handle is dropped; tests that cancel call
    // buildWebArchive themselves.
    std::shared_ptr<Outcome> build(const std::string& url, web::WebArchiveBuildOptions options = {}) {
        auto outcome = std::make_shared<Outcome>();
        web::buildWebArchive(url, options, [outcome](web::WebArchiveResult result) {
            ++outcome->calls;
            // Records whether the handler ran on the main queue; the first test expects it did.
            outcome->onMainQueue = foundation::DispatchQueue::main().isCurrent();
            outcome->archive = std::move(result.bytes);
            outcome->errors = std::move(result.errors);
        });
        return outcome;
    }

    // Transfers complete one round at a time: the page's answer starts its resources' transfers,
    // and a transfer that ends makes room for those waiting.
    void settle() {
        // Bounded at 100 rounds. Each round waits for the shared session to go idle, then drains
        // the environment so finished transfers are handled and may start the next ones. It stops
        // once no task is running.
        for (int round = 0; round < 100; ++round) {
            // A failed ASSERT here returns only from settle, not from the calling test, which
            // carries on with the failure recorded.
            ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
            env.drain();
            if (foundation::URLSession::shared().runningTaskCount() == 0) return;
        }
    }

    vantelo::test::TestEnvironment env;
    vantelo::test::LoopbackSite site;
};

TEST_F(WebArchiveBuilderTest, APageWithItsStyleSheetsImagesScriptsAndStyleSheetImagesIsArchived) {
    // The fragment is not part of the archived address: the main resource is expected at
    // /guides/a/.
    auto outcome = build(site.url("/guides/a/#anchor"));
    settle();
    ASSERT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->onMainQueue);
    ASSERT_TRUE(outcome->archive);
    // Only the 404 yields an error; the file: and data: references are dropped silently.
    EXPECT_EQ(outcome->errors, std::vector<std::string>{"request failed: " + site.url("/img/missing.png") + ": status 404"});

    auto archive = web::WebArchive::read(*outcome->archive);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->mainResource.url, site.url("/guides/a/"));
    EXPECT_EQ(archive->mainResource.mimeType, "text/html");
    EXPECT_EQ(archive->mainResource.textEncodingName, "UTF-8");
    std::map<std::string, std::pair<std::string, std::string>> resources;
    for (const auto& r : archive->subresources) resources[r.url] = {r.mimeType, std::string(r.data.begin(), r.data.end())};
    // The style sheet's expected data is taken from the archive itself, so only its type and
    // presence are checked, not its text.
    EXPECT_EQ(resources, (std::map<std::string, std::pair<std::string, std::string>>{
                             {site.url("/css/site.css"), {"text/css", resources[site.url("/css/site.css")].second}},
                             {site.url("/img/bg.png"), {"image/png", "bg"}},
                             {site.url("/guides/a/img/photo.png"), {"image/png", "photo"}},
                             {site.url("/js/guide.js"), {"application/javascript", "init()"}},
                         }));
    // Nothing but http(s) was read, and nothing twice.
    auto requested = site.requested();
    // Sorting makes the check independent of the order transfers were made. Each path appears
    // once, so the photo named twice was requested once, and nothing was asked for the file: or
    // data: addresses.
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"/css/site.css", "/guides/a/", "/guides/a/img/photo.png",
                                                   "/img/bg.png", "/img/missing.png", "/js/guide.js"}));
}

TEST_F(WebArchiveBuilderTest, ASubresourceIsKeptOnlyFromItsOriginAndOfTheTypeThePageAskedFor) {
    // A captive portal on another origin answers some of the page's resources with its login page.
    vantelo::test::LoopbackSite portal;
    // A second site on another origin, used as the target of cross-site redirects.
    portal.setHtml("/login", "<html><head><title>Sign in</title></head><body></body></html>");
    portal.set("/cdn.png", {200, "image/png", "from the portal"});
    struct Case {
        const char* name;
        std::string tag;   // how the page asks for it
        std::string path;  // on the site
        vantelo::test::LoopbackSite::Page answer;
        // The reason that follows "left out: <url>: " in the single expected error.
        std::optional<std::string> problem;  // none: kept
    };
    // Type is judged either from the declared type or, when none is declared, from the name
    // (/r.png). A redirect to another origin is refused even when the target is a real image.
    const std::vector<Case> cases{
        {"an image", "<img src=\"/r\">", "/r", {200, "image/png", "png"}, std::nullopt},
        {"an image without a type, named as one", "<img src=\"/r.png\">", "/r.png", {200, "", "png"}, std::nullopt},
        {"a font named by a style sheet's url()", "<link rel=\"stylesheet\" href=\"/f.css\">", "/f.woff2",
         {200, "font/woff2", "font"}, std::nullopt},
        {"an image redirected to the portal's page", "<img src=\"/r\">", "/r", {302, "", portal.url("/login")},
         "redirected to " + portal.url("/login") + ", another site"},
        {"an image redirected to another site's image", "<img src=\"/r\">", "/r", {302, "", portal.url("/cdn.png")},
         "redirected to " + portal.url("/cdn.png") + ", another site"},
        {"an image answered by a page of the site", "<img src=\"/r\">", "/r", {200, "text/html", "<html></html>"},
         "answered with text/html, not an image"},
        {"a style sheet answered by a page", "<link rel=\"stylesheet\" href=\"/r\">", "/r", {200, "text/html", "<p>"},
         "answered with text/html, not a style sheet"},
        {"a script answered by an image", "<script src=\"/r\"></script>", "/r", {200, "image/png", "png"},
         "answered with image/png, not a script"},
    };
    // Served for every case, but only the font case's page links it, which makes the font a
    // resource named by a style sheet.
    site.set("/f.css", {200, "text/css", "@font-face { src: url(/f.woff2) }"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites /page/ and its path on the same site, so earlier cases' answers can
        // linger only at paths no later page asks for.
        site.setHtml("/page/", "<html><head>" + c.tag + "</head><body></body></html>");
        // For a 302 answer the third field is the redirect target, as the later redirect tests
        // show.
        site.set(c.path, c.answer);
        auto outcome = build(site.url("/page/"));
        settle();
        ASSERT_TRUE(outcome->archive);
        auto archive = web::WebArchive::read(*outcome->archive);
        ASSERT_TRUE(archive);
        bool kept = false;
        // Kept when any subresource carries the site address of the case's path.
        for (const auto& r : archive->subresources) kept = kept || r.url == site.url(c.path);
        EXPECT_EQ(kept, !c.problem);
        if (c.problem) {
            EXPECT_EQ(outcome->errors, std::vector<std::string>{"left out: " + site.url(c.path) + ": " + *c.problem});
        } else {
            // gtest evaluates the streamed message only on failure, so front() is never called on
            // an empty vector here.
            EXPECT_TRUE(outcome->errors.empty()) << outcome->errors.front();
        }
    }
}

// `text` compressed with deflate in the format `windowBits` names to zlib: 15 + 16 gzip, 15
// zlib's own, -15 bare deflate data.
std::string compressed(const std::string& text, int windowBits) {
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    z_stream stream{};
    // Strongest compression, the deflate method, the given window format, memory level 8, default
    // strategy. EXPECT rather than ASSERT because the function returns a value.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is an upper bound on the output for this stream's settings; 32 more bytes are
    // margin, so one Z_FINISH call can write everything.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // A single call with the whole input and enough output space must end the stream, which zlib
    // reports as Z_STREAM_END.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trim the buffer to the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST_F(WebArchiveBuilderTest, AnEncodedAnswerIsKeptDecodedWithinTheLimitOrLeftOut) {
    // MAX_WBITS is 15: adding 16 asks for a gzip wrapper, the plain value a zlib wrapper, the
    // negative value bare deflate data.
    constexpr int gzip = MAX_WBITS + 16, zlib = MAX_WBITS, rawDeflate = -MAX_WBITS;
    // The style sheet names /img/bg.png, which the fixture serves, so a kept and decoded style
    // sheet brings one more subresource. The run of spaces makes it compress well.
    const std::string css = "body { background: url(/img/bg.png) } " + std::string(3000, ' ') + ".end {}";
    // A fixed prefix followed by 5000 repeated bytes: 5008 bytes in all, under the 10 000-byte
    // limit set below.
    const std::string image = "\x89PNG\r\n\x1a\n" + std::string(5000, 'p');
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::string path;  // what the page asks for: a style sheet or an image
        std::string body;
        Headers headers;
        std::optional<std::string> problem;  // none: kept, decoded
    };
    // One compressed image shared by the cut-short and trailing-bytes cases, so both damage the
    // same gzip stream.
    const std::string cut = compressed(image, gzip);
    // Cases cover an upper-case encoding name, x-gzip made of two concatenated gzip members that
    // must decode to the whole image, deflate accepted with or without the zlib wrapper, and
    // stacked or unknown encodings refused. The last case compresses 20 000 bytes into a small
    // body whose decoded size passes the limit.
    const std::vector<Case> cases{
        {"a style sheet in gzip", "/site.css", compressed(css, gzip), {{"Content-Encoding", "gzip"}}, std::nullopt},
        {"an image in gzip", "/p.png", compressed(image, gzip), {{"Content-Encoding", "GZIP"}}, std::nullopt},
        {"an image in x-gzip, two members", "/p.png",
         compressed(image.substr(0, 100), gzip) + compressed(image.substr(100), gzip), {{"Content-Encoding", "x-gzip"}},
         std::nullopt},
        {"an image in deflate", "/p.png", compressed(image, zlib), {{"Content-Encoding", "deflate"}}, std::nullopt},
        {"an image in bare deflate", "/p.png", compressed(image, rawDeflate), {{"Content-Encoding", "deflate"}}, std::nullopt},
        {"an image said to be as it is", "/p.png", image, {{"Content-Encoding", "identity"}}, std::nullopt},
        {"an image in gzip, cut short", "/p.png", cut.substr(0, cut.size() / 2), {{"Content-Encoding", "gzip"}},
         "encoded as gzip: the encoded body is cut short"},
        {"an image in gzip, then other bytes", "/p.png", cut + "trailing", {{"Content-Encoding", "gzip"}},
         "encoded as gzip: other data after the encoded body"},
        {"an image said to be gzip that is not", "/p.png", image, {{"Content-Encoding", "gzip"}},
         "encoded as gzip: not valid data of its encoding"},
        {"an image in an encoding not decoded", "/p.png", "br bytes", {{"Content-Encoding", "br"}},
         "encoded as br, which is not decoded"},
        {"an image in gzip twice", "/p.png", compressed(compressed(image, gzip), gzip), {{"Content-Encoding", "gzip, gzip"}},
         "encoded more than once (gzip, gzip), which is not decoded"},
        {"an image whose decoding is past the limit", "/p.png", compressed(std::string(20'000, 'p'), gzip),
         {{"Content-Encoding", "gzip"}}, "encoded as gzip: decoded, longer than 10000 bytes"},
    };
    web::WebArchiveBuildOptions options;
    // The limit applies to the decoded size: 20 000 decoded bytes are refused even though the gzip
    // body is small.
    options.maximumResponseBytes = 10'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Style sheets are linked from the head and images placed in the body, so each case
        // exercises the kind of request its path stands for.
        const bool styleSheet = c.path.ends_with(".css");
        site.setHtml("/page/", "<html><head>" + (styleSheet ? "<link rel=\"stylesheet\" href=\"" + c.path + "\">" : std::string()) +
                                   "</head><body>" + (styleSheet ? std::string() : "<img src=\"" + c.path + "\">") +
                                   "</body></html>");
        // The fourth field adds response headers, here Content-Encoding.
        site.set(c.path, {200, styleSheet ? "text/css" : "image/png", c.body, c.headers});
        auto outcome = build(site.url("/page/"), options);
        settle();
        ASSERT_TRUE(outcome->archive);
        auto archive = web::WebArchive::read(*outcome->archive);
        ASSERT_TRUE(archive);
        std::optional<std::string> kept;
        for (const auto& r : archive->subresources) {
            if (r.url == site.url(c.path)) kept = std::string(r.data.begin(), r.data.end());
        }
        if (c.problem) {
            EXPECT_FALSE(kept);
            // Encoding failures are reported as "request failed", not "left out", and only for the
            // one resource.
            EXPECT_EQ(outcome->errors, std::vector<std::string>{"request failed: " + site.url(c.path) + ": " + *c.problem});
        } else {
            // Compared with the uncompressed text, so a resource stored still encoded fails.
            EXPECT_EQ(kept, styleSheet ? css : image) << "kept as it was meant, not as it was sent";
            EXPECT_TRUE(outcome->errors.empty()) << outcome->errors.front();
        }
        // What the decoded style sheet names is fetched too.
        EXPECT_EQ(archive->subresources.size(), (kept ? 1u : 0u) + (styleSheet && kept ? 1u : 0u));
    }
    // The page itself, in gzip, is checked and archived as it was meant.
    const std::string page = "<html><head><title>Zipped</title></head><body><img src=\"/img/bg.png\"></body></html>";
    // The page itself gzipped; the single image it names, bg.png, is expected as the one
    // subresource.
    site.set("/page/", {200, "text/html; charset=utf-8", compressed(page, gzip), {{"Content-Encoding", "gzip"}}});
    auto outcome = build(site.url("/page/"));
    settle();
    ASSERT_TRUE(outcome->archive);
    auto archive = web::WebArchive::read(*outcome->archive);
    ASSERT_TRUE(archive);
    EXPECT_EQ(std::string(archive->mainResource.data.begin(), archive->mainResource.data.end()), page);
    EXPECT_EQ(archive->subresources.size(), 1u);
}

TEST_F(WebArchiveBuilderTest, WithoutScriptsAndOverTheResourceLimitLessIsFetched) {
    web::WebArchiveBuildOptions options;
    // guide.js must not be fetched or archived.
    options.includeJavaScript = false;
    // The fixture page names more resources than this allows (style sheet, photo, missing image,
    // and bg.png via the sheet), so exactly two are requested.
    options.maximumSubresources = 2;
    auto outcome = build(site.url("/guides/a/"), options);
    settle();
    ASSERT_TRUE(outcome->archive);
    auto archive = web::WebArchive::read(*outcome->archive);
    ASSERT_TRUE(archive);
    // Which two resources are requested is left open; only the count is checked.
    EXPECT_EQ(site.requested().size(), 3u);  // the page and two resources
    for (const auto& r : archive->subresources) EXPECT_NE(r.url, site.url("/js/guide.js"));
}

TEST_F(WebArchiveBuilderTest, APageThatCannotBeHadGivesNoArchiveAndAnError) {
    // 2048 bytes, twice the 1024-byte limit used below.
    site.set("/huge/", {200, "text/html", std::string(2048, 'x')});
    // A redirect whose target is a file: address; the error names the original address.
    site.set("/elsewhere/", {302, "text/html", "file:///etc/passwd"});
    web::WebArchiveBuildOptions small;
    // Applies to the page itself in these cases.
    small.maximumResponseBytes = 1024;
    struct Case {
        const char* name;
        std::string url;
        std::string error;
    };
    const Case cases[] = {
        {"error status", site.url("/missing/"), "status 404"},
        {"refused", "http://127.0.0.1:1/guides/a/", "request failed: http://127.0.0.1:1/guides/a/"},
        {"not http", "file:///etc/passwd", "unsupported URL: file:///etc/passwd"},
        {"too large", site.url("/huge/"), "larger than 1024 bytes"},
        {"redirected to a file", site.url("/elsewhere/"), "request failed: " + site.url("/elsewhere/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = build(c.url, small);
        settle();
        // Exactly one completion, even when the page fails.
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_FALSE(outcome->archive);
        ASSERT_FALSE(outcome->errors.empty());
        EXPECT_NE(outcome->errors.front().find(c.error), std::string::npos) << outcome->errors.front();
    }
}

TEST_F(WebArchiveBuilderTest, AServerThatNeverAnswersEndsTheBuildAtItsTimeOnce) {
    // The site holds requests unanswered until release().
    site.hold();
    web::WebArchiveBuildOptions options;
    options.maximumSeconds = 30;
    auto outcome = build(site.url("/guides/a/"), options);
    // The clock is advanced only after the page's request reached the site.
    ASSERT_TRUE(site.waitForRequests(1));
    // 29.9 s is under the 30 s bound, so no completion yet. Another 0.2 s brings the total to 30.1
    // s, past the bound, and the handler runs during advanceBy without a drain.
    env.advanceBy(29.9);
    EXPECT_EQ(outcome->calls, 0);
    env.advanceBy(0.2);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->archive);
    // Checks the last error, which is the timeout message.
    EXPECT_EQ(outcome->errors.back(), "timed out after 30 s");
    // The late answers arrive after the timeout and must not deliver a second completion.
    site.release();
    settle();
    EXPECT_EQ(outcome->calls, 1);
}

TEST_F(WebArchiveBuilderTest, OnlyAnHtmlPageOfTheSiteAskedForIsArchived) {
    vantelo::test::LoopbackSite portal;
    portal.setHtml("/login", "<html><head><title>Sign in to the network</title></head><body></body></html>");
    std::string noise(4096, '\0');
    // Deterministic bytes from a fixed formula, so every run serves the same content; the test
    // expects them to be refused as not UTF-8.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    site.set("/portal/", {302, "text/html", portal.url("/login")});
    // A same-site redirect given as a relative path; the page is archived under its final address.
    site.set("/moved/", {301, "text/html", "/guides/a/"});
    site.set("/noise-html/", {200, "text/html", noise});
    site.set("/noise/", {200, "application/octet-stream", noise});
    site.set("/plain/", {200, "text/plain", "<html><head><title>A</title></head></html>"});
    site.set("/bare/", {200, "text/html", "Just some words, no document around them."});
    // A declared charset other than UTF-8 is refused on the charset itself.
    site.set("/latin1/", {200, "text/html; charset=iso-8859-1", "<html><head><title>Gr\xfc\xdf" "e</title></head></html>"});
    // The test expects these title bytes to be refused as not UTF-8.
    site.set("/broken-utf8/", {200, "text/html", "<html><head><title>Gr\xc3</title></head></html>"});
    // Built by concatenation because a string literal would end at the NUL character.
    site.set("/nul/", {200, "text/html", std::string("<html><body>a") + '\0' + "b</body></html>"});
    // 204 with an empty body is reported like text that has no head or body.
    site.set("/empty/", {204, "text/html", ""});
    // XHTML's type counts as an HTML page.
    site.set("/xhtml/", {200, "application/xhtml+xml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>x</body></html>"});
    // A quoted charset parameter naming US-ASCII is accepted.
    site.set("/ascii/", {200, "text/html; charset=\"US-ASCII\"", "<body>plain</body>"});
    struct Case {
        const char* name;
        std::string path;
        std::string error;  // empty: archived
    };
    const Case cases[] = {
        {"redirected to another site", "/portal/", "redirected to " + portal.url("/login") + ", another site"},
        {"random bytes labelled HTML", "/noise-html/", "not UTF-8 text"},
        {"random bytes", "/noise/", "not an HTML page (application/octet-stream)"},
        {"HTML labelled text", "/plain/", "not an HTML page (text/plain)"},
        {"text without a document", "/bare/", "no document with a head or a body"},
        {"another encoding", "/latin1/", "text in iso-8859-1, not UTF-8"},
        {"broken UTF-8", "/broken-utf8/", "not UTF-8 text"},
        {"a NUL character", "/nul/", "not UTF-8 text"},
        {"no content", "/empty/", "no document with a head or a body"},
        {"redirected within the site", "/moved/", ""},
        {"XHTML", "/xhtml/", ""},
        {"ASCII", "/ascii/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = build(site.url(c.path));
        settle();
        ASSERT_EQ(outcome->calls, 1);
        if (c.error.empty()) {
            ASSERT_TRUE(outcome->archive);
            auto archive = web::WebArchive::read(*outcome->archive);
            ASSERT_TRUE(archive);
            // The page as it was found: its final address.
            EXPECT_EQ(archive->mainResource.url, c.path == "/moved/" ? site.url("/guides/a/") : site.url(c.path));
            continue;
        }
        EXPECT_FALSE(outcome->archive);
        ASSERT_FALSE(outcome->errors.empty());
        // The error names the address that was asked for, not where a redirect led.
        EXPECT_EQ(outcome->errors.front(), "not archived: " + site.url(c.path) + ": " + c.error);
    }
    // Nothing of the portal's page was fetched beyond the page itself.
    EXPECT_EQ(portal.requested(), std::vector<std::string>{"/login"});
}

// Pages built against the parser: each is either read whole and archived with all it loads, or
// refused with the reason; none is archived from what the parser read before it gave up.
TEST_F(WebArchiveBuilderTest, APageThatCannotBeReadWholeIsNotArchived) {
    namespace hostile = vantelo::test::hostile;
    // An archived case is expected to keep exactly this image and this style sheet.
    site.set("/i.png", {200, "image/png", "image"});
    site.set("/s.css", {200, "text/css", "body {}"});
    // The expected reasons are built from the limits themselves, so they follow those constants.
    const std::string attributes = "a tag with more than " + std::to_string(web::maximumHtmlAttributesPerTag) + " attributes";
    const std::string elements = "more than " + std::to_string(web::maximumHtmlElements) + " elements";
    const std::string deep = "elements nested more than " + std::to_string(web::maximumHtmlDepth) + " deep";
    const struct {
        const char* name;
        std::string page;
        std::string error;  // empty: archived with the image and the style sheet
    } cases[] = {
        {"a form feed before a quote", hostile::formFeedAttributes(web::maximumHtmlAttributesPerTag, false), attributes},
        {"a form feed in a name", hostile::formFeedAttributes(web::maximumHtmlAttributesPerTag, true), attributes},
        {"processing instructions", hostile::repeated("<?a>", web::maximumResponseBytes), elements},
        {"CDATA around elements", hostile::repeated("<![CDATA[<p>]]>", web::maximumResponseBytes), elements},
        {"nested to the bound", hostile::nested(web::maximumHtmlDepth - 4), ""},
        {"255 divisions", hostile::nested(255), deep},
        {"50 000 divisions", hostile::nested(50'000), deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.setHtml("/hostile/", c.page);
        auto outcome = build(site.url("/hostile/"));
        settle();
        ASSERT_EQ(outcome->calls, 1);
        if (c.error.empty()) {
            // On failure, prints the errors that explain why no archive was made.
            ASSERT_TRUE(outcome->archive) << ::testing::PrintToString(outcome->errors);
            auto archive = web::WebArchive::read(*outcome->archive);
            ASSERT_TRUE(archive);
            std::set<std::string> kept;
            for (const auto& resource : archive->subresources) kept.insert(resource.url);
            EXPECT_EQ(kept, (std::set<std::string>{site.url("/i.png"), site.url("/s.css")}));
            continue;
        }
        EXPECT_FALSE(outcome->archive);
        ASSERT_FALSE(outcome->errors.empty());
        // A refused page's reason is the whole first error, so no partial archive stands in for
        // it.
        EXPECT_EQ(outcome->errors.front(), "not archived: " + site.url("/hostile/") + ": " + c.error);
    }
}

// Pages are read one at a time in the process: a build whose page waits for its turn behind a
// long reading (here one that does not end until the test lets it) is cancelled, and neither the
// cancel nor the end of its reading waits for the other.
TEST(WebArchiveBuildReadingTest, ACancelEndsAReadingThatWaitsForItsTurnAtOnce) {
    // Unlike the fixture, the environment uses Queues::threads, since this test blocks one thread
    // while the build runs on others.
    vantelo::test::TestEnvironment env(vantelo::test::Queues::threads);
    vantelo::test::LoopbackSite site;
    site.setHtml("/guides/a/", "<html><head><title>A</title></head><body></body></html>");
    // mutex guards the three flags, and changed is notified whenever one of them is set.
    std::mutex mutex;
    std::condition_variable changed;
    bool longReadingBegun = false;
    bool longReadingMayEnd = false;
    bool buildReading = false;
    std::thread longReading([&] {
        web::HtmlParseBounds bounds;
        // The first call marks the reading begun, then blocks until the test sets
        // longReadingMayEnd; it returns false.
        bounds.stop = [&] {
            std::unique_lock lock(mutex);
            longReadingBegun = true;
            changed.notify_all();
            changed.wait(lock, [&] { return longReadingMayEnd; });
            return false;
        };
        (void)web::summarizeHtml(vantelo::test::hostile::kHead, "https://site.example/", bounds);
    });
    {
        std::unique_lock lock(mutex);
        // Wait, for at most 30 s, until the long reading holds its turn before the build starts.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return longReadingBegun; }));
    }
    web::WebArchiveBuildOptions options;
    // Called when the build reaches its page reading; the test waits for it so the cancel below
    // hits a build that is waiting for its turn.
    options.readingPage = [&] {
        std::lock_guard lock(mutex);
        buildReading = true;
        changed.notify_all();
    };
    auto outcome = std::make_shared<Outcome>();
    // The handle is kept so the build can be cancelled.
    auto running = web::buildWebArchive(site.url("/guides/a/"), options, [outcome](web::WebArchiveResult result) {
        ++outcome->calls;
        outcome->archive = std::move(result.bytes);
        outcome->errors = std::move(result.errors);
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return buildReading; }));
    }
    // On a thread of its own: a cancel that waited for the reading would wait here for good.
    std::thread canceller([&] { running->cancel(); });
    // Bounded, not timed: the long reading holds the turn until after this, and the build's
    // reading runs on the session's queue.
    EXPECT_TRUE(foundation::DispatchQueue::waitUntilAllIdle(10)) << "the build's reading waited for its turn";
    {
        // The long reading is let go only after the queues went idle, so the build's reading
        // cannot have had its turn before the cancel.
        std::lock_guard lock(mutex);
        longReadingMayEnd = true;
        changed.notify_all();
    }
    // Both threads are joined before the session and the environment are drained, so the
    // completion comes last.
    longReading.join();
    canceller.join();
    EXPECT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
    env.drain();
    // One completion, no archive, and a single "cancelled" error.
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->archive);
    EXPECT_EQ(outcome->errors, std::vector<std::string>{"cancelled"});
}

TEST_F(WebArchiveBuilderTest, EachResponseAndTheArchiveStayWithinTheirLimits) {
    const std::string page = "<html><head><title>Large</title></head><body><img src=\"/img/0.png\"></body></html>";
    struct Case {
        const char* name;
        std::size_t imageBytes;
        bool kept;
    };
    const Case cases[] = {
        {"an image of the response limit", web::maximumResponseBytes, true},
        {"one byte more", web::maximumResponseBytes + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.setHtml("/large/", page);
        site.set("/img/0.png", {200, "image/png", std::string(c.imageBytes, 'i')});
        auto outcome = build(site.url("/large/"));
        settle();
        ASSERT_TRUE(outcome->archive);
        auto archive = web::WebArchive::read(*outcome->archive);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->subresources.size(), c.kept ? 1u : 0u);
        if (!c.kept) {
            EXPECT_EQ(outcome->errors, std::vector<std::string>{"request failed: " + site.url("/img/0.png") +
                                                                ": response larger than " +
                                                                std::to_string(web::maximumResponseBytes) + " bytes"});
        }
    }
}

TEST_F(WebArchiveBuilderTest, WhatABuildKeepsStaysWithinTheArchiveLimit) {
    // Ten images of the largest size a response may have: far more than one archive holds.
    std::string images;
    // Ten image tags and ten served images, each at the response limit, so each one alone is
    // acceptable.
    for (int i = 0; i < 10; ++i) {
        images += "<img src=\"/img/" + std::to_string(i) + ".png\">";
        site.set("/img/" + std::to_string(i) + ".png", {200, "image/png", std::string(web::maximumResponseBytes, 'i')});
    }
    site.setHtml("/large/", "<html><head><title>Large</title></head><body>" + images + "</body></html>");
    auto outcome = build(site.url("/large/"));
    settle();
    ASSERT_TRUE(outcome->archive);
    // The archive's encoded size stays within maximumArchiveBytes.
    EXPECT_LE(outcome->archive->size(), web::maximumArchiveBytes);
    auto archive = web::WebArchive::read(*outcome->archive);
    ASSERT_TRUE(archive);
    // Three images kept and seven refused: each image left out gives one error, 10 - 3 = 7.
    EXPECT_EQ(archive->subresources.size(), 3u) << "three images of the largest size fit";
    EXPECT_EQ(outcome->errors.size(), 7u);
}

TEST_F(WebArchiveBuilderTest, AnArchiveFileIsWrittenOffTheQueueThatDeliversTransfers) {
    web::WebArchiveBuildOptions options;
    // With a file set, the result reports written and carries no bytes.
    options.file = env.directory() / "a.webarchive";
    auto result = std::make_shared<std::optional<web::WebArchiveResult>>();
    web::buildWebArchive(site.url("/guides/a/"), options, [result](web::WebArchiveResult r) { *result = std::move(r); });
    // Every transfer's completion is delivered, and nothing else runs: the file is not written yet.
    auto& session = foundation::URLSession::shared();
    // Drains only the session's delegate queue, for at most 100 rounds, so transfer completions
    // are handled but the environment's other queues do not run.
    for (int round = 0; round < 100 && session.runningTaskCount() + session.delegateQueue().pendingCount() > 0; ++round) {
        ASSERT_TRUE(session.waitUntilIdle(10));
        session.delegateQueue().drain();
    }
    // The file must not exist yet: its writing is queued off the delegate queue.
    EXPECT_FALSE(std::filesystem::exists(options.file));
    // Running the environment's queues writes the file and delivers the result.
    env.drain();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE((*result)->written);
    EXPECT_FALSE((*result)->bytes);
    auto bytes = foundation::readFile(options.file);
    ASSERT_TRUE(bytes);
    auto archive = web::WebArchive::read(*bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->mainResource.url, site.url("/guides/a/"));
    // Four subresources: the style sheet, its bg.png, the photo and the script; the missing image
    // is not among them.
    EXPECT_EQ(archive->subresources.size(), 4u);
}

TEST_F(WebArchiveBuilderTest, ACancelledBuildEndsAtOnceWithoutAnArchive) {
    // Holding the page keeps the build waiting on its first transfer.
    site.hold();
    auto outcome = std::make_shared<Outcome>();
    auto running = web::buildWebArchive(site.url("/guides/a/"), {}, [outcome](web::WebArchiveResult result) {
        ++outcome->calls;
        outcome->archive = std::move(result.bytes);
        outcome->errors = std::move(result.errors);
    });
    ASSERT_TRUE(site.waitForRequests(1));
    // While waiting, the build holds some memory, measured in bytes.
    EXPECT_GT(running->heldBytes(), 0u);
    running->cancel();
    // Cancelling releases that memory at once, before any queue is drained.
    EXPECT_EQ(running->heldBytes(), 0u);
    // The held transfer is expected to end with the cancel, so the session goes idle.
    EXPECT_TRUE(foundation::URLSession::shared().waitUntilIdle(10)) << "the transfer was stopped";
    env.drain();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->archive);
    EXPECT_EQ(outcome->errors, std::vector<std::string>{"cancelled"});
    // A second cancel, the late answer after release and a clock past maximumBuildSeconds must not
    // deliver another completion.
    running->cancel();
    site.release();
    env.advanceBy(web::maximumBuildSeconds + 1);
    env.drain();
    EXPECT_EQ(outcome->calls, 1);
}

TEST_F(WebArchiveBuilderTest, ACancelReportsWhatHappenedToTheFile) {
    struct Case {
        const char* when;
        bool replaced;
    };
    // Cancelling before the write leaves the earlier file in place; cancelling from fileReplaced
    // comes after the file was already replaced.
    for (const auto& c : {Case{"before the writing starts", false}, Case{"once the file was replaced", true}}) {
        SCOPED_TRACE(c.when);
        const auto file = env.directory() / "a.webarchive";
        // The earlier content is not an archive, so WebArchive::read fails on it if the file is
        // left untouched.
        ASSERT_TRUE(foundation::writeFileAtomically(file, "the archive kept from earlier"));
        std::shared_ptr<web::WebArchiveBuild> running;
        web::WebArchiveBuildOptions options;
        options.file = file;
        // Captured by reference because running is assigned just below; the callback only fires
        // during env.drain, after that assignment.
        if (c.replaced) options.fileReplaced = [&running] { running->cancel(); };
        auto result = std::make_shared<std::optional<web::WebArchiveResult>>();
        running = web::buildWebArchive(site.url("/guides/a/"), options,
                                       [result](web::WebArchiveResult r) { *result = std::move(r); });
        // Every transfer's completion is delivered; the writing waits on its own queue.
        auto& session = foundation::URLSession::shared();
        // Same bounded drain of the delegate queue as above: transfers finish and the file write
        // stays queued.
        for (int round = 0; round < 100 && session.runningTaskCount() + session.delegateQueue().pendingCount() > 0; ++round) {
            ASSERT_TRUE(session.waitUntilIdle(10));
            session.delegateQueue().drain();
        }
        // Cancel after the transfers but before env.drain runs the write.
        if (!c.replaced) running->cancel();
        env.drain();

        ASSERT_TRUE(result->has_value());
        const auto bytes = foundation::readFile(file);
        ASSERT_TRUE(bytes);
        const auto archive = web::WebArchive::read(*bytes);
        // The result's written flag, the file's content and the "cancelled" error all agree with
        // whether the file was replaced.
        EXPECT_EQ((*result)->written, c.replaced);
        EXPECT_EQ(archive.has_value(), c.replaced) << "what the file holds is what was reported";
        EXPECT_EQ((*result)->errors == std::vector<std::string>{"cancelled"}, !c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(*bytes, "the archive kept from earlier");
        }
    }
}

TEST_F(WebArchiveBuilderTest, StyleSheetAddressesAreFoundInEveryWritingOfUrl) {
    // url() is matched case-insensitively, with spaces and quotes stripped and the fragment kept.
    // data: addresses, an empty url() and an unterminated quote yield nothing.
    EXPECT_EQ(web::styleSheetURLs(R"css(a{b:url(x.png)} c{d:URL( 'y z.png' )} e{f:url("q.svg#i")}
        g{h:url(data:image/png;base64,AA)} i{j:url()} k{l:url("unterminated)css"),
              (std::vector<std::string>{"x.png", "y z.png", "q.svg#i"}));
}

}  // namespace
