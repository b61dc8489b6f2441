/*
 * Tests that the property-list reader rejects files whose values cannot be read back faithfully,
 * and that the settings store built on it survives such files. Small builders assemble binary and
 * XML property lists byte by byte, so each hostile case states its exact bytes. hostileFiles
 * gathers these cases, and the same list drives both the reader test and the store test. The
 * SettingsFileTest fixture writes raw bytes to the settings file and finds the copies the store
 * set aside; env.relaunch reloads the store from disk, so values checked after it come from the
 * file. Other tests cover date rounding and clamping, refused values, writer repair, leftover
 * temporaries, and failures to write or to set a file aside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using namespace foundation;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A binary property list holding one dictionary entry, from the encoded key and value objects,
// so a test can say exactly which bytes a hostile file holds.
std::string binaryEntry(const std::string& keyObject, const std::string& valueObject) {
    std::string bytes = "bplist00";
    // Offsets are kept in single bytes, so the whole entry, key and value included, must stay
    // under 256 bytes. The offset table goes right after the value, and its position goes in the
    // trailer's last byte.
    std::uint8_t offsets[3];
    offsets[0] = static_cast<std::uint8_t>(bytes.size());
    bytes += "\xD1\x01\x02";  // dictionary of one entry: key object 1, value object 2
    offsets[1] = static_cast<std::uint8_t>(bytes.size());
    bytes += keyObject;
    offsets[2] = static_cast<std::uint8_t>(bytes.size());
    bytes += valueObject;
    auto table = bytes.size();
    for (auto offset : offsets) bytes += static_cast<char>(offset);
    // The trailer is 32 bytes, and its top-object field stays zero, so object 0, the dictionary
    // written first, is the root.
    std::string trailer(32, '\0');
    trailer[6] = 1;   // offset size
    trailer[7] = 1;   // object reference size
    trailer[15] = 3;  // object count
    trailer[31] = static_cast<char>(table);
    return bytes + trailer;
}

// The length is OR-ed into the marker's low four bits, so only texts shorter than 16 bytes come
// out right; a longer length would change the marker itself.
std::string ascii(const std::string& text) { return static_cast<char>(0x50 | text.size()) + text; }

// Writes the marker with the count of UTF-16 units in its low four bits, then each unit high byte
// first; like ascii, it only holds fewer than 16 units.
std::string utf16(const std::u16string& text) {
    std::string bytes(1, static_cast<char>(0x60 | text.size()));
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// Writes the marker byte, then the double's eight bytes with the most significant first, so NaN
// and huge values are stored exactly as given.
std::string date(double sinceReferenceDate) {
    std::string bytes = "\x33";
    auto bits = std::bit_cast<std::uint64_t>(sinceReferenceDate);
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
    return bytes;
}

// Arrays nested `levels` deep, with four-byte references and offsets, as a binary file.
std::string nestedBinary(std::uint32_t levels) {
    // Appends the low size bytes of value, most significant first.
    auto bigEndian = [](std::string& bytes, std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    };
    std::string bytes = "bplist00";
    std::vector<std::uint32_t> offsets;
    // Object i is a one-element array referring to object i + 1, and the last object is an empty
    // array, so the chain is exactly levels deep. Each of the first levels − 1 arrays takes 5
    // bytes, so 116 000 levels make 8 + 579 995 + 1 + 464 000 of table + 32 of trailer = 1 044 036
    // bytes, under the 1 048 576 of a MiB.
    for (std::uint32_t i = 0; i < levels; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        if (i + 1 == levels) {
            bytes += '\xA0';
        } else {
            bytes += '\xA1';
            bigEndian(bytes, i + 1, 4);
        }
    }
    auto table = bytes.size();
    for (auto offset : offsets) bigEndian(bytes, offset, 4);
    // Trailer: six unused bytes, four-byte offsets and references, the object count, top object 0
    // and the table's position.
    bytes += std::string(6, '\0') + "\x04\x04";
    bigEndian(bytes, levels, 8);
    bigEndian(bytes, 0, 8);
    bigEndian(bytes, table, 8);
    return bytes;
}

// A dictionary whose one entry is a list naming the next list `width` times, `levels` deep, down
// to one text: each object is written once, read as width^levels texts.
std::string listsNamingTheNext(std::uint8_t levels, std::uint8_t width) {
    auto bigEndian = [](std::string& bytes, std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    };
    std::string bytes = "bplist00";
    std::vector<std::uint32_t> offsets;
    // Object 0 is the dictionary mapping object 1, the key k, to object 2, the first list.
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += std::string{'\xD1', 1, 2};
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += "\x51k";
    // The list at this level is object 2 + level and names object 3 + level, the next list, width
    // times; the last list names the text v that follows. References are one byte, so every object
    // index must fit in one byte.
    for (std::uint8_t level = 0; level < levels; ++level) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += std::string{'\xAF', '\x10', static_cast<char>(width)};
        bytes += std::string(width, static_cast<char>(3 + level));
    }
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += "\x51v";
    // With levels 3 and width 100 there are six objects, yet a reader that follows every reference
    // meets 100 × 100 × 100 = 1 000 000 texts.
    auto table = bytes.size();
    for (auto offset : offsets) bigEndian(bytes, offset, 4);
    bytes += std::string(6, '\0') + "\x04\x01";
    bigEndian(bytes, offsets.size(), 8);
    bigEndian(bytes, 0, 8);
    bigEndian(bytes, table, 8);
    return bytes;
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

std::string xml(const std::string& body) { return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>"; }

// The NUL is added as std::string(1, '\0') because inside a string literal it would end the text
// there.
std::string withNul(std::string before, std::string after) { return before + std::string(1, '\0') + after; }

struct HostileFile {
    const char* what;
    std::string bytes;
};

// Each of these once aborted or crashed the program inside the property-list library at every
// start, or read back as a different value than the file held.
std::vector<HostileFile> hostileFiles() {
    // The s suffix on the UTF-16 literals keeps their embedded NUL in the u16string; without it
    // the text would stop at the NUL.
    return {
        {"XML text with a NUL", xml(withNul("<key>k</key><string>a", "b</string>"))},
        {"XML text with a NUL in a CDATA section", xml(withNul("<key>k</key><string><![CDATA[a", "b]]></string>"))},
        {"XML text that is not UTF-8", xml("<key>k</key><string>\xFF\xFE</string>")},
        {"binary UTF-16 text with a NUL", binaryEntry(ascii("k"), utf16(u"\u00e9\0b"s))},
        {"binary UTF-16 key with a NUL", binaryEntry(utf16(u"\u00e9\0b"s), ascii("v"))},
        {"binary date that is not a number", binaryEntry(ascii("k"), date(std::nan("")))},
        {"binary date far in the future", binaryEntry(ascii("k"), date(1e300))},
        {"binary date far in the past", binaryEntry(ascii("k"), date(-1e300))},
        {"binary date just past the storable range", binaryEntry(ascii("k"), date(2147483648.0))},
        {"XML date before the storable range", xml("<key>k</key><date>1800-01-01T00:00:00Z</date>")},
        {"binary arrays nested 116 000 deep in under 1 MiB", nestedBinary(116'000)},
        {"binary lists naming the next a hundred times, three deep: a million texts from 350 bytes",
         listsNamingTheNext(3, 100)},
        {"XML arrays nested 200 000 deep", "<plist>" + repeated("<array>", 200'000) + repeated("</array>", 200'000) + "</plist>"},
    };
}

// Each case must read as a false value; the message names the case that was accepted.
TEST(PropertyListHostileTest, FilesWhoseValuesCannotBeReadFaithfullyAreRejected) {
    for (auto& file : hostileFiles()) EXPECT_FALSE(readPropertyList(file.bytes)) << file.what;
}

TEST(PropertyListHostileTest, TheSameShapesWithHarmlessValuesAreRead) {
    // The builders above are right, so the rejections are about the values.
    auto text = readPropertyList(binaryEntry(utf16(u"\u00e9b"), utf16(u"\u00e9\U0001F331")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->at("\u00e9b"), PropertyValue("\u00e9\U0001F331"));
    // Binary dates count from 978 307 200 s after 1970: 256 260 690.25 + 978 307 200 = 1 234 567
    // 890.25, the Unix time expected.
    auto when = readPropertyList(binaryEntry(ascii("k"), date(256260690.25)));
    ASSERT_TRUE(when);
    EXPECT_EQ(when->at("k"), PropertyValue(Date{1'234'567'890.25}));
}

TEST(PropertyListHostileTest, DateFinerThanAMicrosecondReadsAsItWillBeSaved) {
    // Found by fuzzing: such a date changed with every save, as saving keeps microseconds.
    auto read = readPropertyList(binaryEntry(ascii("k"), date(11012.1234567891)));
    ASSERT_TRUE(read);
    EXPECT_EQ(readPropertyList(writePropertyListBinary(*read)), read);
    ASSERT_TRUE(read->at("k").is<Date>());
    // The 1e-7 s tolerance checks the microsecond rounding: 11012.1234567891 reads as 978 307 200
    // + 11012.123457.
    EXPECT_NEAR(read->at("k").get<Date>()->timeIntervalSince1970, 978'307'200.0 + 11012.123457, 1e-7);
}

struct SettingsFileTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    UserDefaults& defaults() { return UserDefaults::standard(); }
    // Creates the settings folder up front, so store() can write the file and setAside() can list
    // the folder before the first launch.
    SettingsFileTest() { fs::create_directories(env.settingsFile().parent_path()); }
    void store(const std::string& bytes) {
        std::ofstream out(env.settingsFile(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Finds, by name prefix, the copies the store made of files it could not read, looking only in
    // the settings folder.
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(env.settingsFile().parent_path()))
            if (entry.path().filename().string().starts_with("settings.plist.unreadable-")) found.push_back(entry.path());
        return found;
    }
};

TEST_F(SettingsFileTest, HostileFileIsSetAsideReportedAndTheStoreWorksOn) {
    for (auto& file : hostileFiles()) {
        SCOPED_TRACE(file.what);
        // Copies from earlier cases are removed, so exactly one set-aside file can be expected for
        // this case.
        for (auto& old : setAside()) fs::remove(old);
        store(file.bytes);
        env.relaunch();
        EXPECT_TRUE(defaults().loadError());
        EXPECT_FALSE(defaults().object("k"));
        auto aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), file.bytes);
        // A fresh write after the failed load must produce a file that the next launch reads
        // without error.
        defaults().setBool("hasAcceptedTerms", true);
        env.relaunch();
        EXPECT_FALSE(defaults().loadError());
        EXPECT_TRUE(defaults().boolValue("hasAcceptedTerms"));
    }
}

TEST_F(SettingsFileTest, DatesKeepTheirFractionOfASecond) {
    // Both fractions are exact in binary and coarser than a microsecond, so they must come back
    // equal, not just near.
    defaults().setDate("lastCalibrationDate2", Date{1'234'567'890.25});
    defaults().setDate("early", Date{-1'000'000'000.5});
    env.relaunch();
    EXPECT_EQ(defaults().date("lastCalibrationDate2"), Date{1'234'567'890.25});
    EXPECT_EQ(defaults().date("early"), Date{-1'000'000'000.5});
}

TEST_F(SettingsFileTest, DatesOutsideTheStorableRangeAreSavedAtItsLimits) {
    // The limits are those of a signed 32-bit count of seconds around the reference date: 978 307
    // 200 − 2 147 483 648 up to 978 307 200 + 2 147 483 647.
    const Date earliest{978'307'200.0 - 2'147'483'648.0}, latest{978'307'200.0 + 2'147'483'647.0};
    const std::pair<double, Date> cases[] = {
        {1e300, latest},
        {std::numeric_limits<double>::infinity(), latest},
        {-1e300, earliest},
        {std::nan(""), earliest},
        {latest.timeIntervalSince1970 + 0.9999999, latest},
        {1'234'567'890.9999999, Date{1'234'567'891}},  // rounds up to the next whole second
    };
    // 0.9999999 s past latest would round up to one second beyond it, so it is clamped to latest.
    // Inside the range the same fraction rounds up, so 1 234 567 890.9999999 becomes 1 234 567
    // 891.
    for (auto& [stored, read] : cases) {
        defaults().setDate("k", Date{stored});
        env.relaunch();
        EXPECT_FALSE(defaults().loadError()) << stored;
        EXPECT_EQ(defaults().date("k"), read) << stored;
    }
}

// `levels` lists inside one another around a flag.
PropertyValue nestedLists(int levels) {
    // With levels 0 the result is the flag itself; each further level wraps the previous value in
    // a one-element list.
    PropertyValue value(true);
    for (int level = 0; level < levels; ++level) value = PropertyValue(PropertyArray{value});
    return value;
}

TEST_F(SettingsFileTest, AValueThatWouldNotReadBackIsRefusedAndEveryOtherSettingKept) {
    defaults().setString("QZvgiCtQuf", "1.0.0");
    defaults().setBool("hasAcceptedTerms", true);
    struct Refused {
        const char* what;
        std::string key;
        PropertyValue value;
    };
    // Nine values are refused: text that is not valid UTF-8 or that holds a NUL, whether in a
    // value, a list or a key; lists nested 64 deep; and data of maximumPropertyListSize bytes.
    const std::vector<Refused> refused{
        {"an overlong NUL", "QZvgiCtQuf", PropertyValue("1.0\xC0\x80")},
        {"a byte that is not UTF-8", "QZvgiCtQuf", PropertyValue("1.0\xFF")},
        {"a surrogate", "QZvgiCtQuf", PropertyValue("1.0\xED\xA0\x80")},
        {"a NUL character", "QZvgiCtQuf", PropertyValue(withNul("1.0", "1"))},
        {"a list holding such a text", "QZvgiCtQuf", PropertyValue(PropertyArray{"en", "d\xE9"})},
        {"a key that is not UTF-8", "k\xFF", PropertyValue(true)},
        {"a dictionary with such a key", "k", PropertyValue(PropertyDictionary{{"\xC3", 1}})},
        {"lists nested deeper than the reader takes", "k", nestedLists(64)},
        {"more than the file may hold", "k", PropertyValue(Data(maximumPropertyListSize))},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        defaults().set(c.key, c.value);
        const auto err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("is not saved"), std::string::npos) << err;
        EXPECT_EQ(defaults().string("QZvgiCtQuf"), "1.0.0");
        EXPECT_FALSE(defaults().object("k"));
        EXPECT_FALSE(defaults().object("k\xFF"));
    }
    // Just within the reader's limits, and texts in every script, are kept as they are.
    defaults().set("k", nestedLists(63));
    defaults().setString("lastCalibrationValue2", "1.0 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB1");

    // After the relaunch, every setting made before and after the refusals reads back from the
    // file, so no refusal dropped or damaged another setting.
    env.relaunch();
    EXPECT_FALSE(defaults().loadError()) << *defaults().loadError();
    EXPECT_EQ(defaults().string("QZvgiCtQuf"), "1.0.0");
    EXPECT_TRUE(defaults().boolValue("hasAcceptedTerms"));
    EXPECT_EQ(defaults().object("k"), nestedLists(63));
    EXPECT_EQ(defaults().string("lastCalibrationValue2"), "1.0 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB1");
}

TEST(PropertyListWriterTest, TextsThatWouldMakeTheFileUnreadableAreWrittenRepaired) {
    // \xFF is a stray byte and \xC0\x80 an overlong pair. Each invalid byte becomes one U+FFFD,
    // which gives two for the pair, and a text is cut at its NUL, so 1.0, NUL, 1 becomes 1.0.
    const PropertyDictionary root{{"k\xFF", PropertyValue("1.0\xC0\x80")}, {"n", PropertyValue(withNul("1.0", "1"))}};
    const PropertyDictionary repaired{{"k\uFFFD", PropertyValue("1.0\uFFFD\uFFFD")}, {"n", PropertyValue("1.0")}};
    EXPECT_EQ(readPropertyList(writePropertyListBinary(root)), repaired);
    EXPECT_EQ(readPropertyList(writePropertyListXml(root)), repaired);
    // isStorable rejects the values as given and accepts their repaired form.
    EXPECT_FALSE(isStorable(PropertyValue(root)));
    EXPECT_TRUE(isStorable(PropertyValue(repaired)));
}

TEST_F(SettingsFileTest, TemporariesOfWritesKilledHalfWayAreRemovedAtStart) {
    auto folder = env.settingsFile().parent_path();
    fs::create_directories(folder / "elsewhere");
    // A temporary is removed only when its name is settings.plist.tmp- followed by the number of
    // no running process and it lies in the settings folder itself. Process 1 and this test's own
    // process are running, 12ab is not a number, and the other name and the subfolder do not
    // match.
    const std::pair<fs::path, bool> files[] = {
        {folder / "settings.plist.tmp-999999999", false},  // no such process: a dead writer's
        {folder / "settings.plist.tmp-1", true},           // a running process may be writing
        {folder / ("settings.plist.tmp-" + std::to_string(::getpid())), true},
        {folder / "settings.plist.tmp-12ab", true},
        {folder / "other.plist.tmp-999999999", true},
        {folder / "elsewhere" / "settings.plist.tmp-999999999", true},
    };
    for (auto& [file, kept] : files) writeFileAtomically(file, "<plist><dict><key>half");
    env.relaunch();
    for (auto& [file, kept] : files) EXPECT_EQ(fs::exists(file), kept) << file;
}

TEST_F(SettingsFileTest, StoreThatCannotWriteSaysSoOnceAndKeepsItsValues) {
    // A folder that is a regular file: a write fails even for root, whom permissions do not stop.
    writeFileAtomically(env.directory() / "blocker", "x");
    ::testing::internal::CaptureStderr();
    // The store's folder is the regular file blocker, so every save fails with not a directory.
    UserDefaults store(env.directory() / "blocker" / "settings.plist");
    store.setInteger("illuminanceUnit", 1);
    store.setDouble("userCalibrationFactor", 1.25);
    // synchronize reports the failed save as false; the values stay in memory, and stderr gets one
    // line naming the folder and the error's message.
    EXPECT_FALSE(store.synchronize());
    auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.integer("illuminanceUnit"), 1);
    EXPECT_EQ(store.doubleValue("userCalibrationFactor"), 1.25);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find((env.directory() / "blocker").string()), std::string::npos) << err;
    EXPECT_NE(err.find(std::make_error_code(std::errc::not_a_directory).message()), std::string::npos) << err;
}

TEST_F(SettingsFileTest, UnreadableFileThatCannotBeSetAsideIsNeitherClaimedMovedNorOverwritten) {
    // A file in a read-only file system that is not a property list; /proc is one even for root.
    const fs::path file = "/proc/version";
    std::error_code ec;
    if (!fs::exists(file, ec)) GTEST_SKIP() << "no /proc on this system";
    auto before = readFile(file);
    ::testing::internal::CaptureStderr();
    // /proc/version is not a property list and cannot be renamed, so loading fails with no
    // set-aside copy.
    UserDefaults store(file);
    store.setBool("hasAcceptedTerms", true);
    EXPECT_FALSE(store.synchronize());
    auto err = ::testing::internal::GetCapturedStderr();
    // The load error must not claim a copy was kept and must say the file is left as it is; stderr
    // holds exactly that text after the prefix.
    ASSERT_TRUE(store.loadError());
    EXPECT_EQ(store.loadError()->find("kept as"), std::string::npos) << *store.loadError();
    EXPECT_NE(store.loadError()->find("left as it is"), std::string::npos) << *store.loadError();
    EXPECT_EQ(err, "vantelo: " + *store.loadError() + "\n");
    EXPECT_TRUE(store.boolValue("hasAcceptedTerms"));
    // The failed save did not overwrite the file.
    EXPECT_EQ(readFile(file), before);
}

}  // namespace
