/*
 * Checks that web archives are written as binary property lists under the platform's keys and read
 * back the same, whether written in one piece or many. The tests also show that malformed, foreign
 * or oversized input reads as nothing, while a broken subresource is skipped. A local builder
 * makes a small binary list that references one large resource many times. It shows that the
 * archive limit applies to the expanded content and not only to the file's size.
 */
#include "platform/web/WebArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
    // rfind with position 0 only matches at the start, so this checks that the bytes begin with
    // the binary list's header.
    EXPECT_EQ(bytes.rfind("bplist00", 0), 0u);

    auto root = foundation::readPropertyList(bytes);
    ASSERT_TRUE(root);
    // The result is checked as a whole, so the written dictionary must hold exactly these five
    // keys, with the empty frame name included rather than dropped.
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
    // Reading the written bytes must give back an archive equal to the one written, subresources
    // included.
    EXPECT_EQ(web::WebArchive::read(bytes), archive);
}

TEST_F(WebArchiveTest, EveryShapeOfArchiveIsWrittenInPiecesAndReadBackAsItWas) {
    // Enough resources for two-byte references and long counts, data longer than 64 KiB, texts
    // outside ASCII and one that is not UTF-8 at all.
    web::WebArchive archive;
    // 70'000 bytes of data is more than 64 KiB, and the path holds non-ASCII letters.
    archive.mainResource = {"https://site.example/guides/grüße/", Data(70'000, 'p'), "text/html", "UTF-8", "frame"};
    for (int i = 0; i < 300; ++i) {
        // Every seventh name (i = 0, 7, 14, …) carries an emoji. The MIME type alternates with i %
        // 2, and every third entry (i % 3 == 0) names UTF-8 while the rest leave the encoding
        // empty. Entry i holds i bytes, so the first has no data at all.
        archive.subresources.push_back({"https://site.example/img/" + std::to_string(i) + (i % 7 ? ".png" : "-😀.png"),
                                        Data(static_cast<std::size_t>(i), 'i'), i % 2 ? "image/png" : "image/jpeg",
                                        i % 3 ? "" : "UTF-8", ""});
    }
    // The copy is taken before the invalid-UTF-8 entry is added, because that entry reads back
    // differently from how it was written.
    web::WebArchive expected = archive;
    archive.subresources.push_back({"https://site.example/\xff\xfe.css", Data{'c'}, "text/css", "", ""});
    // The two invalid bytes 0xFF 0xFE are expected to read back as two U+FFFD replacement
    // characters, one for each byte.
    expected.subresources.push_back({"https://site.example/\uFFFD\uFFFD.css", Data{'c'}, "text/css", "", ""});

    std::string bytes;
    std::size_t pieces = 0;
    ASSERT_TRUE(web::WebArchive(archive).writeBinary([&](std::string_view piece) {
        bytes += piece;
        ++pieces;
        return true;
    }));
    // With 301 subresources, more than 301 pieces shows that the output is streamed and not handed
    // over as one buffer.
    EXPECT_GT(pieces, archive.subresources.size());
    // The pieces joined in order must equal the single-call output byte for byte.
    EXPECT_EQ(bytes, archive.writeBinary());
    EXPECT_EQ(web::WebArchive::read(bytes), expected);

    // A writer that fails stops the writing.
    pieces = 0;
    // The callback returns false on its tenth call. Writing must stop there, with no eleventh
    // call, and writeBinary must report failure.
    EXPECT_FALSE(web::WebArchive(archive).writeBinary([&](std::string_view) { return ++pieces < 10; }));
    EXPECT_EQ(pieces, 10u);
}

TEST_F(WebArchiveTest, AnythingButAWebArchiveReadsAsNothing) {
    // The text encoding and frame name are left out, so this dictionary shows they are optional
    // for a resource to be read.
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
        // archiveOfSize must hit the requested size exactly, or the boundary cases would test
        // nothing.
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(web::WebArchive::read(bytes).has_value(), c.read);
        // The settings' reader keeps its own limit.
        EXPECT_FALSE(foundation::readPropertyList(bytes));
    }
    // An XML archive (never written by the builder) is read only within it.
    const PropertyDictionary xmlMain{{"WebResourceURL", "u"}, {"WebResourceData", Data(1024 * 1024, 'p')},
                                     {"WebResourceMIMEType", "text/html"}};
    // Unlike the binary 1.1 MiB archive above, an XML list with 1 MiB of data is refused.
    EXPECT_FALSE(web::WebArchive::read(foundation::writePropertyListXml(PropertyDictionary{{"WebMainResource", xmlMain}})));
}

// A binary list whose objects are each written once and referenced as often as `copies` says: the
// page's resource, with `dataBytes` of data, listed `copies` times among the subresources. The
// file stays small; read, it holds `copies` + 1 times the data.
std::string archiveReferencingOneResource(std::size_t dataBytes, std::uint8_t copies) {
    // Objects are appended one after another, and each one's starting position is pushed to
    // offsets in index order. A reference is then simply that index as one byte. Texts are written
    // with a one-byte length, so each must be shorter than 256 bytes. copies is a std::uint8_t
    // because the array's count is also written as a single byte.
    std::string bytes = "bplist00";
    std::vector<std::uint32_t> offsets;
    const auto ascii = [&](const std::string& text) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += static_cast<char>(0x5F);
        bytes += static_cast<char>(0x10);
        bytes += static_cast<char>(text.size());
        bytes += text;
    };
    // Writes the low size bytes of value, most significant first.
    const auto bigEndian = [&](std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    };
    // 0: the root, 1-2: its keys, 3: the resource, 4: the list, 5-7: the resource's keys, 8-10: its values.
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    // The root's body lists objects 1 and 2 as its keys and 3 and 4 as their values.
    bytes += std::string{'\xD2', 1, 2, 3, 4};
    ascii("WebMainResource");
    ascii("WebSubresources");
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    // The resource dictionary's body references its keys 5–7 and its values 8–10.
    bytes += std::string{'\xD3', 5, 6, 7, 8, 9, 10};
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += static_cast<char>(0xAF);
    bytes += static_cast<char>(0x10);
    bytes += static_cast<char>(copies);
    // Each element refers to object 3, the resource dictionary itself, so the list names the same
    // resource copies times without repeating its data.
    bytes += std::string(copies, '\x03');
    ascii("WebResourceURL");
    ascii("WebResourceData");
    ascii("WebResourceMIMEType");
    ascii("https://site.example/guides/a/");
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += static_cast<char>(0x4F);
    bytes += static_cast<char>(0x13);
    bigEndian(dataBytes, 8);
    // The data's length is written in 8 bytes, and the data itself appears only here, once.
    bytes += std::string(dataBytes, 'p');
    ascii("text/html");
    // The offset table starts here. Its position is written into the trailer's last field.
    const auto table = bytes.size();
    for (auto offset : offsets) bigEndian(offset, 4);
    bytes += std::string(6, '\0');
    // These sizes match the 4-byte offsets written just below and the one-byte references used in
    // the bodies above.
    bytes += std::string{4, 1};
    bigEndian(offsets.size(), 8);
    // The root is object 0.
    bigEndian(0, 8);
    bigEndian(table, 8);
    return bytes;
}

TEST_F(WebArchiveTest, AnArchiveHoldsNoMoreThanTheArchiveLimitHoweverOftenItsObjectsAreReferenced) {
    constexpr std::size_t MiB = 1024 * 1024;
    struct Case {
        const char* name;
        std::uint8_t copies;
        bool read;
    };
    const Case cases[] = {
        {"eight copies of 1 MiB", 8, true},
        {"fourteen copies of 1 MiB", 14, true},
        // A file of 1 MiB that would take 33 MiB, and as many times more as it lists the resource.
        {"thirty-two copies of 1 MiB", 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = archiveReferencingOneResource(MiB, c.copies);
        // With the data written once, the file stays under 1 MiB plus 1 KiB whatever copies is.
        ASSERT_LT(bytes.size(), MiB + 1024);
        const auto archive = web::WebArchive::read(bytes);
        // With the main resource plus copies subresources, 8 and 14 copies expand to 9 and 15 MiB
        // and are read. 32 copies expand to 33 MiB and are refused.
        ASSERT_EQ(archive.has_value(), c.read);
        if (archive) {
            EXPECT_EQ(archive->subresources.size(), c.copies);
        }
    }
}

}  // namespace
