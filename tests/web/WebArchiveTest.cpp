#include "platform/web/WebArchive.h"

#include <gtest/gtest.h>

#include "platform/web/WebArchiveLimits.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/ArchiveOfSize.h"

namespace {

using foundation::Data;
using foundation::PropertyArray;
using foundation::PropertyDictionary;

class WebArchiveTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_F(WebArchiveTest, AWrittenArchiveIsABinaryPropertyListWithThePlatformsKeys) {
    web::WebArchive archive;
    archive.mainResource = {"https://site.example/guides/a/", Data{'<', 'p', '>'}, "text/html", "UTF-8", ""};
    archive.subresources.push_back({"https://site.example/a.css", Data{'a'}, "text/css", "", ""});
    const auto bytes = archive.writeBinary();
    EXPECT_EQ(bytes.rfind("bplist00", 0), 0u);

    auto root = foundation::readPropertyList(bytes);
    ASSERT_TRUE(root);
    const auto* main = (*root)["WebMainResource"].get<PropertyDictionary>();
    ASSERT_TRUE(main);
    EXPECT_EQ(*main, (PropertyDictionary{{"WebResourceURL", "https://site.example/guides/a/"},
                                         {"WebResourceData", Data{'<', 'p', '>'}},
                                         {"WebResourceMIMEType", "text/html"},
                                         {"WebResourceTextEncodingName", "UTF-8"},
                                         {"WebResourceFrameName", ""}}));
    const auto* list = (*root)["WebSubresources"].get<PropertyArray>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(web::WebArchive::read(bytes), archive);
}

TEST_F(WebArchiveTest, AnythingButAWebArchiveReadsAsNothing) {
    const PropertyDictionary goodMain{{"WebResourceURL", "u"}, {"WebResourceData", Data{}}, {"WebResourceMIMEType", "text/html"}};
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated binary list", web::WebArchive{{"u", Data{'x'}, "text/html", "", ""}, {}}.writeBinary().substr(0, 30)},
        {"another program's list", foundation::writePropertyListBinary(PropertyDictionary{{"a", 1}})},
        {"main resource of the wrong type", foundation::writePropertyListBinary(PropertyDictionary{{"WebMainResource", "x"}})},
        {"main resource without data",
         foundation::writePropertyListBinary(PropertyDictionary{
             {"WebMainResource", PropertyDictionary{{"WebResourceURL", "u"}, {"WebResourceMIMEType", "text/html"}}}})},
        {"data as text",
         foundation::writePropertyListBinary(PropertyDictionary{{"WebMainResource", PropertyDictionary{
                                                                    {"WebResourceURL", "u"},
                                                                    {"WebResourceData", "<p>"},
                                                                    {"WebResourceMIMEType", "text/html"}}}})},
        {"HTML", "<html><title>x</title></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(web::WebArchive::read(c.bytes));
    }
    // Broken subresources are skipped; the page stays readable.
    auto partial = web::WebArchive::read(foundation::writePropertyListXml(PropertyDictionary{
        {"WebMainResource", goodMain},
        {"WebSubresources", PropertyArray{"not a dictionary", PropertyDictionary{{"WebResourceURL", "u"}}, goodMain}}}));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->subresources.size(), 1u);
}

TEST_F(WebArchiveTest, ArchivesAreReadUpToTheArchiveLimitWhatTheirSettingsFilesWouldRefuse) {
    struct Case {
        const char* name;
        std::size_t size;
        bool read;
    };
    const Case cases[] = {
        {"a page with an image of 1.1 MiB", 1'153'434, true},
        {"at the limit", web::maximumArchiveBytes, true},
        {"one byte over", web::maximumArchiveBytes + 1, false},
    };
    const std::string html = "<html><head><title>A</title></head></html>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = vantelo::test::archiveOfSize("https://site.example/guides/a/", html, c.size);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(web::WebArchive::read(bytes).has_value(), c.read);
        // The settings' reader keeps its own limit.
        EXPECT_FALSE(foundation::readPropertyList(bytes));
    }
    // An XML archive (never written by the builder) is read only within it.
    const PropertyDictionary xmlMain{{"WebResourceURL", "u"}, {"WebResourceData", Data(1024 * 1024, 'p')},
                                     {"WebResourceMIMEType", "text/html"}};
    EXPECT_FALSE(web::WebArchive::read(foundation::writePropertyListXml(PropertyDictionary{{"WebMainResource", xmlMain}})));
}

}  // namespace
