#include "platform/web/WebArchiveBuilder.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLSession.h"
#include "platform/web/WebArchive.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/LoopbackSite.h"

namespace {

struct Outcome {
    int calls = 0;
    bool onMainQueue = false;
    std::optional<std::string> archive;
    std::vector<std::string> errors;
};

class WebArchiveBuilderTest : public ::testing::Test {
protected:
    WebArchiveBuilderTest() {
        site.setHtml("/guides/a/", R"(<html><head><title>A</title>
            <link rel="stylesheet" href="/css/site.css"><script src="/js/guide.js"></script></head>
            <body><img src="img/photo.png"><img src="img/photo.png#again"><img src="/img/missing.png">
            <img src="file:///etc/passwd"><img src="data:image/png;base64,AAAA"></body></html>)");
        site.set("/css/site.css", {200, "text/css", R"(body { background: url("../img/bg.png") }
            .x { background: url( data:image/png;base64,AAAA ) } .y { background: url(file:///etc/passwd) })"});
        site.set("/img/bg.png", {200, "image/png", "bg"});
        site.set("/guides/a/img/photo.png", {200, "image/png", "photo"});
        site.set("/js/guide.js", {200, "application/javascript; charset=utf-8", "init()"});
    }

    std::shared_ptr<Outcome> build(const std::string& url, web::WebArchiveBuildOptions options = {}) {
        auto outcome = std::make_shared<Outcome>();
        web::buildWebArchive(url, options, [outcome](auto archive, auto errors) {
            ++outcome->calls;
            outcome->onMainQueue = foundation::DispatchQueue::main().isCurrent();
            outcome->archive = std::move(archive);
            outcome->errors = std::move(errors);
        });
        return outcome;
    }

    // Transfers complete one round at a time: the page's answer starts its resources' transfers.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
            env.drain();
        }
    }

    vantelo::test::TestEnvironment env;
    vantelo::test::LoopbackSite site;
};

TEST_F(WebArchiveBuilderTest, APageWithItsStyleSheetsImagesScriptsAndStyleSheetImagesIsArchived) {
    auto outcome = build(site.url("/guides/a/#anchor"));
    settle();
    ASSERT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->onMainQueue);
    ASSERT_TRUE(outcome->archive);
    EXPECT_EQ(outcome->errors, std::vector<std::string>{"request failed: " + site.url("/img/missing.png") + ": status 404"});

    auto archive = web::WebArchive::read(*outcome->archive);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->mainResource.url, site.url("/guides/a/"));
    EXPECT_EQ(archive->mainResource.mimeType, "text/html");
    EXPECT_EQ(archive->mainResource.textEncodingName, "UTF-8");
    std::map<std::string, std::pair<std::string, std::string>> resources;
    for (const auto& r : archive->subresources) resources[r.url] = {r.mimeType, std::string(r.data.begin(), r.data.end())};
    EXPECT_EQ(resources, (std::map<std::string, std::pair<std::string, std::string>>{
                             {site.url("/css/site.css"), {"text/css", resources[site.url("/css/site.css")].second}},
                             {site.url("/img/bg.png"), {"image/png", "bg"}},
                             {site.url("/guides/a/img/photo.png"), {"image/png", "photo"}},
                             {site.url("/js/guide.js"), {"application/javascript", "init()"}},
                         }));
    // Nothing but http(s) was read, and nothing twice.
    auto requested = site.requested();
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"/css/site.css", "/guides/a/", "/guides/a/img/photo.png",
                                                   "/img/bg.png", "/img/missing.png", "/js/guide.js"}));
}

TEST_F(WebArchiveBuilderTest, WithoutScriptsAndOverTheResourceLimitLessIsFetched) {
    web::WebArchiveBuildOptions options;
    options.includeJavaScript = false;
    options.maximumSubresources = 2;
    auto outcome = build(site.url("/guides/a/"), options);
    settle();
    ASSERT_TRUE(outcome->archive);
    auto archive = web::WebArchive::read(*outcome->archive);
    ASSERT_TRUE(archive);
    EXPECT_EQ(site.requested().size(), 3u);  // the page and two resources
    for (const auto& r : archive->subresources) EXPECT_NE(r.url, site.url("/js/guide.js"));
}

TEST_F(WebArchiveBuilderTest, APageThatCannotBeHadGivesNoArchiveAndAnError) {
    site.set("/huge/", {200, "text/html", std::string(2048, 'x')});
    site.set("/elsewhere/", {302, "text/html", "file:///etc/passwd"});
    web::WebArchiveBuildOptions small;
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
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_FALSE(outcome->archive);
        ASSERT_FALSE(outcome->errors.empty());
        EXPECT_NE(outcome->errors.front().find(c.error), std::string::npos) << outcome->errors.front();
    }
}

TEST_F(WebArchiveBuilderTest, AServerThatNeverAnswersEndsTheBuildAtItsTimeOnce) {
    site.hold();
    web::WebArchiveBuildOptions options;
    options.maximumSeconds = 30;
    auto outcome = build(site.url("/guides/a/"), options);
    ASSERT_TRUE(site.waitForRequests(1));
    env.advanceBy(29.9);
    EXPECT_EQ(outcome->calls, 0);
    env.advanceBy(0.2);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->archive);
    EXPECT_EQ(outcome->errors.back(), "timed out after 30 s");
    site.release();
    settle();
    EXPECT_EQ(outcome->calls, 1);
}

TEST_F(WebArchiveBuilderTest, StyleSheetAddressesAreFoundInEveryWritingOfUrl) {
    EXPECT_EQ(web::styleSheetURLs(R"css(a{b:url(x.png)} c{d:URL( 'y z.png' )} e{f:url("q.svg#i")}
        g{h:url(data:image/png;base64,AA)} i{j:url()} k{l:url("unterminated)css"),
              (std::vector<std::string>{"x.png", "y z.png", "q.svg#i"}));
}

}  // namespace
