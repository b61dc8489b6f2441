// What the analytics clients keep, and the JSON-lines file a person reads.
#include "platform/analytics/AnalyticsLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RecentRecords.h"
#include "tests/support/TestEnvironment.h"

namespace analytics {
namespace {

using Json = nlohmann::ordered_json;

// Splits the current log file on newlines and parses each complete line as JSON, so a malformed
// line throws and fails the test; a missing file reads as empty text and gives no entries.
std::vector<Json> logEntries() {
    std::vector<Json> entries;
    auto text = foundation::readFile(AnalyticsLog::file()).value_or("");
    std::size_t start = 0;
    // The loop only takes text that ends in '\n': "a\nb\n" gives two entries, while "a\nb" gives
    // only "a", because the unterminated tail is never parsed.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        entries.push_back(Json::parse(text.substr(start, end - start)));
    }
    return entries;
}

TEST(AnalyticsLogTest, EachCallIsOneJsonLineInOrder) {
    vantelo::test::TestEnvironment env;
    AnalyticsClient::shared().logEvent("App_Opened", Json{{"appOpenCount", 3}});
    // The token passes through whole here, yet the log keeps only its first four and last four
    // characters joined by an ellipsis, as the token check below expects.
    ProductAnalytics::shared().initialize("0123456789abcdef0123456789abcdef", true, 60);
    ProductAnalytics::shared().peopleSet("Light Source", "led_fs");
    // The 0xFF byte is not valid UTF-8; the log writes it as the replacement character U+FFFD,
    // encoded in three bytes.
    CrashReporter::shared().log("bad \xFF byte");
    CrashReporter::shared().record("vantelo.error", 9907);

    // The log lives in the data folder under the environment's own directory.
    EXPECT_EQ(AnalyticsLog::file(), env.directory() / "data" / "analytics.jsonl");
    auto entries = logEntries();
    // Asserting here stops the test before the indexed checks below could read past the end of the
    // vector.
    ASSERT_EQ(entries.size(), 5u);
    std::vector<std::string> calls;
    for (auto& entry : entries) {
        // All five entries carry the same time, so the log's clock does not move between these
        // calls.
        EXPECT_EQ(entry["time"], 1'700'000'000.0);
        calls.push_back(entry["service"].get<std::string>() + "." + entry["call"].get<std::string>());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"analytics.logEvent", "product-analytics.initialize",
                                               "product-analytics.peopleSet", "crash-reporter.log",
                                               "crash-reporter.record"}));
    EXPECT_EQ(entries[0]["parameters"], (Json{{"appOpenCount", 3}}));
    EXPECT_EQ(entries[1]["token"], "0123…cdef");
    EXPECT_EQ(entries[3]["line"], "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(entries[4]["code"], 9907);
}

TEST(AnalyticsLogTest, AnUnwritableLogKeepsTheCallsInMemory) {
    vantelo::test::TestEnvironment env;
    // A plain file named "blocker" sits where a folder is needed, so no data folder can be created
    // beneath it and every write to the log fails.
    foundation::writeFileAtomically(env.directory() / "blocker", "x");
    foundation::setDataDirectory(env.directory() / "blocker" / "data");
    AnalyticsClient::shared().setUserProperty("1", "App_Open_Count");
    // A nullopt value removes the property: the map ends with only Light_Source, while the call
    // list still holds all three calls, the removal included.
    AnalyticsClient::shared().setUserProperty(std::nullopt, "App_Open_Count");
    AnalyticsClient::shared().setUserProperty("led_fs", "Light_Source");
    EXPECT_EQ(AnalyticsClient::shared().userProperties(), (std::map<std::string, std::string>{{"Light_Source", "led_fs"}}));
    EXPECT_EQ(AnalyticsClient::shared().userPropertyCalls().size(), 3u);
    // Puts the data folder back under the environment's directory before the environment ends.
    foundation::setDataDirectory(env.directory() / "data");
}

TEST(AnalyticsLogTest, TheFileIsBoundedAsTheDiagnosticLogIs) {
    // Three mebibytes of events: the recent ones stay, in at most two files of a mebibyte each,
    // every line whole.
    vantelo::test::TestEnvironment env;
    // Each event line is about a kilobyte, so 3000 events come to about three mebibytes and fill
    // the file more than twice over.
    const std::string padding(1000, 'p');
    constexpr int kEvents = 3000;
    for (int i = 0; i < kEvents; ++i) AnalyticsClient::shared().logEvent("Event", Json{{"index", i}, {"padding", padding}});
    auto older = AnalyticsLog::file();
    // The older file's name is the current name with ".1" appended.
    older += ".1";
    ASSERT_TRUE(std::filesystem::exists(older));
    // 1u << 20 is 1,048,576 bytes, the bound on each of the two files.
    EXPECT_LE(std::filesystem::file_size(AnalyticsLog::file()), 1u << 20);
    EXPECT_LE(std::filesystem::file_size(older), 1u << 20);
    const auto recent = logEntries();  // every line parses
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.back()["parameters"]["index"], kEvents - 1);
    const auto olderText = foundation::readFile(older).value_or("");
    ASSERT_FALSE(olderText.empty());
    // Searching back from size() - 2 skips the final newline and finds the start of the last line;
    // the trailing '\n' that substr keeps is whitespace the parser accepts.
    const auto lastOlder = Json::parse(olderText.substr(olderText.rfind('\n', olderText.size() - 2) + 1));
    EXPECT_EQ(lastOlder["parameters"]["index"].get<int>() + 1, recent.front()["parameters"]["index"].get<int>())
        << "the current file goes on where the older one ends";
}

// The clients keep their calls for tests, and the program makes them for as long as it runs:
// each keeps the newest only, and the current properties whatever calls went.
TEST(AnalyticsLogTest, TheClientsKeepTheirNewestCallsAndEveryCurrentProperty) {
    vantelo::test::TestEnvironment env;
    AnalyticsClient::shared().setUserProperty("led_fs", "Light Source");
    ProductAnalytics::shared().peopleSet("Light Source", "led_fs");
    // Five times the kept count, so every list must have been trimmed several times.
    const std::size_t many = 5 * foundation::recentRecordsKept;
    for (std::size_t call = 0; call < many; ++call) {
        AnalyticsClient::shared().logEvent("Tick", Json{{"n", call}});
        AnalyticsClient::shared().setUserProperty(std::to_string(call), "Count");
        ProductAnalytics::shared().track("Tick", Json{{"n", call}});
        ProductAnalytics::shared().peopleSet("Count", call);
    }
    const std::size_t kept[] = {AnalyticsClient::shared().events().size(),
                                AnalyticsClient::shared().userPropertyCalls().size(),
                                ProductAnalytics::shared().events().size(),
                                ProductAnalytics::shared().peopleSetCalls().size()};
    // Each list is trimmed in batches rather than one call at a time: its size stays between the
    // kept count and just under twice it.
    for (const auto size : kept) {
        EXPECT_GE(size, foundation::recentRecordsKept);
        EXPECT_LT(size, 2 * foundation::recentRecordsKept);
    }
    EXPECT_EQ(AnalyticsClient::shared().events().back().parameters, (Json{{"n", many - 1}}));
    EXPECT_EQ(ProductAnalytics::shared().events().back().properties, (Json{{"n", many - 1}}));
    // User properties hold strings, so the counter's last value is kept as text; std::map sorts
    // the keys, which puts "Count" before "Light Source".
    const std::map<std::string, std::string> properties{{"Count", std::to_string(many - 1)}, {"Light Source", "led_fs"}};
    EXPECT_EQ(AnalyticsClient::shared().userProperties(), properties);
    // ordered_json compares object members in order, so "Light Source", set first, comes before
    // "Count".
    EXPECT_EQ(ProductAnalytics::shared().peopleProperties(), (Json{{"Light Source", "led_fs"}, {"Count", many - 1}}));
}

// The bound of both files holds without the rename too: with a folder of the older file's name in
// the way, the file begins afresh when full, and standard error says so once.
TEST(AnalyticsLogTest, BothFilesKeepTheirBoundWhenTheOlderFileCannotBeMade) {
    struct Row {
        const char* name;
        std::function<void(int)> write;  // about a kilobyte, numbered
        std::string newest;               // what the last write leaves in the file
    };
    constexpr int kWrites = 3000;
    const std::string padding(1000, 'p');
    const Row rows[] = {
        {"analytics.jsonl", [&](int i) { AnalyticsClient::shared().logEvent("Event", Json{{"index", i}, {"padding", padding}}); },
         "\"index\":" + std::to_string(kWrites - 1) + ","},
        {"diagnostic.log", [&](int i) { foundation::log("line " + std::to_string(i) + " " + padding); },
         "line " + std::to_string(kWrites - 1) + " "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The diagnostic row runs only in a development build.
        if (std::string(row.name) == "diagnostic.log" && !foundation::isDevelopmentBuild()) continue;
        vantelo::test::TestEnvironment env;
        foundation::setLogSink(nullptr);  // the diagnostic log as the program writes it
        const auto file = foundation::dataDirectory() / row.name;
        auto older = file;
        older += ".1";
        // A folder with a child in it sits at the older file's name, so the current file cannot be
        // renamed onto it; the test later checks that this folder is left in place.
        std::filesystem::create_directories(older / "inside");
        ::testing::internal::CaptureStderr();
        // About three mebibytes of writes fill the one-mebibyte file several times, yet the
        // message must appear only once.
        for (int i = 0; i < kWrites; ++i) row.write(i);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_LE(std::filesystem::file_size(file), 1u << 20);
        EXPECT_TRUE(std::filesystem::is_directory(older / "inside")) << "the folder in the way is left alone";
        const auto text = foundation::readFile(file).value_or("");
        // The trailing "," or " " makes the match exact: without it, "\"index\":299" would also
        // match inside "\"index\":2999".
        EXPECT_NE(text.find(row.newest), std::string::npos) << "the newest entry is in the file";
        // "Is a directory" is the system's text for the error that stopped the rename.
        const std::string expected = "vantelo: " + file.string() + " cannot become " + row.name +
                                     ".1 (Is a directory); it begins afresh each time it is full instead, its older "
                                     "entries lost\n";
        EXPECT_EQ(said, expected) << "said once, for this file only";
    }
}

}  // namespace
}  // namespace analytics
