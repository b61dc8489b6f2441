#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;

// The diagnostic log as the program writes it: to the file, without the test's recorder.
class DiagnosticLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isDevelopmentBuild()) GTEST_SKIP() << "release builds write no log";
        setLogSink(nullptr);
        fs::create_directories(dataDirectory());
    }

    static fs::path file(const char* name = "diagnostic.log") { return dataDirectory() / name; }
    static std::vector<std::string> lines(const fs::path& path) {
        std::vector<std::string> all;
        std::istringstream text(readFile(path).value_or(""));
        for (std::string line; std::getline(text, line);) all.push_back(line);
        return all;
    }

    vantelo::test::TestEnvironment env;
};

TEST(LogExcerptTest, KeepsShortTextsAndCutsLongOnesWhereACharacterEnds) {
    struct Row {
        std::string text;
        std::size_t limit;
        std::string excerpt;
    };
    const std::vector<Row> rows = {
        {"hold=true", 256, "hold=true"},
        {std::string(256, 'a'), 256, std::string(256, 'a')},
        {std::string(257, 'a'), 256, std::string(256, 'a') + "\u2026 (257 bytes)"},
        {"ab\u00e9", 3, "ab\u2026 (4 bytes)"},                  // é is two bytes: not split
        {"a\U0001F331b", 4, "a\u2026 (6 bytes)"},             // nor a four-byte character
        {"a\U0001F331b", 5, "a\U0001F331\u2026 (6 bytes)"},
        {"", 0, ""},
    };
    for (const auto& row : rows) EXPECT_EQ(logExcerpt(row.text, row.limit), row.excerpt) << row.text;
}

TEST_F(DiagnosticLogFileTest, AHugeLineIsCutAndTheFileIsRotatedOnceAtItsCap) {
    log("huge " + std::string(10'000'000, 'x'));
    auto written = lines(file());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_LE(written[0].size(), 4096u + 32);
    EXPECT_TRUE(written[0].ends_with("\u2026 (10000005 bytes)")) << written[0].substr(4000);

    // Three megabytes of different lines: at most a mebibyte in each of the two files.
    for (int i = 0; i < 3000; ++i) log("line " + std::to_string(i) + " " + std::string(1000, 'y'));
    EXPECT_LE(fs::file_size(file()), 1u << 20);
    EXPECT_LE(fs::file_size(file("diagnostic.log.1")), 1u << 20);
    EXPECT_FALSE(fs::exists(file("diagnostic.log.2")));
    const auto recent = lines(file());
    const auto older = lines(file("diagnostic.log.1"));
    ASSERT_FALSE(recent.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_TRUE(recent.back().starts_with("line 2999 ")) << "the newest line is in the current file";
    EXPECT_TRUE(recent.front().starts_with("line " + std::to_string(std::stoi(older.back().substr(5)) + 1) + " "))
        << "the current file goes on where the older one ends";
}

TEST_F(DiagnosticLogFileTest, ALineRepeatedInARowIsWrittenOnceWithItsCount) {
    log("CONNECT | state is now CONNECTED");
    for (int i = 0; i < 20'000; ++i) log("CONNECT | Got ping");
    log("CONNECT | Got pong");
    log("CONNECT | Got pong");
    log("CONNECT | Peer closed");
    std::vector<std::string> expected{"CONNECT | state is now CONNECTED", "CONNECT | Got ping"};
    for (int i = 0; i < 19; ++i) expected.emplace_back("(the same line 1000 more times)");
    expected.emplace_back("(the same line 999 more times)");
    expected.emplace_back("CONNECT | Got pong");
    expected.emplace_back("(the same line once more)");
    expected.emplace_back("CONNECT | Peer closed");
    EXPECT_EQ(lines(file()), expected);
}

TEST_F(DiagnosticLogFileTest, ACountStillDueIsWrittenAtTheExitAndBeforeTheFileIsRenamed) {
    // A program that ends just after a flood of one line: the count is not lost with it.
    EXPECT_EXIT(
        {
            log("the end is near");
            for (int i = 0; i < 499; ++i) log("the end is near");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(lines(file()), (std::vector<std::string>{"the end is near", "(the same line 499 more times)"}));
    fs::remove(file());

    // A file nearly at its cap, a line repeated, then the line that renames the file: the count
    // stays with the line it counts.
    log("filler");
    for (int i = 0; fs::file_size(file()) < (1u << 20) - 3000; ++i) log("filler " + std::to_string(i) + " " + std::string(1000, 'f'));
    for (int i = 0; i < 3; ++i) log("repeated");
    log("next " + std::string(4000, 'n'));
    const auto older = lines(file("diagnostic.log.1"));
    ASSERT_GE(older.size(), 2u);
    EXPECT_EQ(older[older.size() - 2], "repeated");
    EXPECT_EQ(older.back(), "(the same line 2 more times)");
    EXPECT_LE(fs::file_size(file("diagnostic.log.1")), 1u << 20);
    EXPECT_TRUE(lines(file()).front().starts_with("next ")) << "the new file begins with the new line";
}

}  // namespace
}  // namespace foundation
