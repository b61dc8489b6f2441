/*
 * Checks the settings store reached through UserDefaults::standard(). It covers what absent keys
 * read as, how a value stored as one type reads through the other typed getters, and that each
 * write reaches the settings file and survives a relaunch. It also covers how an unreadable file
 * is set aside, how device-domain values sit below the application's own values, and how observers
 * are called. Each fixture owns a TestEnvironment whose relaunch() makes the store load again from
 * disk. The last two tests exercise the property-list reader and the XML and binary writers
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// defaults() calls standard() anew on every use, so after env.relaunch() the tests never keep a
// reference taken before the relaunch.
struct UserDefaultsTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    UserDefaults& defaults() { return UserDefaults::standard(); }
};

// Every typed getter falls back to zero, false or an empty optional for a key that was never set,
// rather than failing.
TEST_F(UserDefaultsTest, AbsentKeysReadAsThePlatformsEmptyValues) {
    EXPECT_EQ(defaults().integer("missing"), 0);
    EXPECT_EQ(defaults().doubleValue("missing"), 0.0);
    EXPECT_FALSE(defaults().boolValue("missing"));
    EXPECT_FALSE(defaults().string("missing"));
    EXPECT_FALSE(defaults().stringArray("missing"));
    EXPECT_FALSE(defaults().date("missing"));
    EXPECT_FALSE(defaults().object("missing"));
}

// Each row stores one value under the same key and reads it back through four getters. For
// example, the string "12abc" reads as integer 12 and real 12.0 from its leading digits. "YES"
// reads as 0 yet true, while "no" reads as false. A real too large for an int64, such as 1e300,
// reads as integer 0, and a stored bool or date has no string form.
TEST_F(UserDefaultsTest, ValuesOfAnotherTypeConvertAsOnThePlatform) {
    struct Case {
        PropertyValue stored;
        std::int64_t integer;
        double real;
        bool flag;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {PropertyValue(std::int64_t{3}), 3, 3.0, true, "3"},
        {PropertyValue(2.75), 2, 2.75, true, "2.75"},
        {PropertyValue(true), 1, 1.0, true, std::nullopt},
        {PropertyValue("12abc"), 12, 12.0, true, "12abc"},
        {PropertyValue("YES"), 0, 0.0, true, "YES"},
        {PropertyValue("no"), 0, 0.0, false, "no"},
        {PropertyValue(std::nan("")), 0, std::nan(""), true, "nan"},
        {PropertyValue(1e300), 0, 1e300, true, "1e+300"},
        {PropertyValue(Date{5}), 0, 0.0, false, std::nullopt},
    };
    // The same key is overwritten on each pass, so every row also checks that set() replaces a
    // value of another type.
    for (auto& c : cases) {
        defaults().set("k", c.stored);
        EXPECT_EQ(defaults().integer("k"), c.integer);
        // NaN never compares equal to itself, so that row is checked with isnan instead of
        // EXPECT_EQ.
        if (std::isnan(c.real)) EXPECT_TRUE(std::isnan(defaults().doubleValue("k")));
        else EXPECT_EQ(defaults().doubleValue("k"), c.real);
        EXPECT_EQ(defaults().boolValue("k"), c.flag);
        EXPECT_EQ(defaults().string("k"), c.text);
    }
}

// stringArray() answers only for an array whose elements are all strings; a mixed array and a
// plain string both read as no array.
TEST_F(UserDefaultsTest, StringArrayRequiresEveryElementToBeText) {
    defaults().setStringArray("langs", {"de-CH", "en"});
    EXPECT_EQ(defaults().stringArray("langs"), (std::vector<std::string>{"de-CH", "en"}));
    defaults().set("langs", PropertyValue(PropertyArray{PropertyValue("de"), PropertyValue(std::int64_t{1})}));
    EXPECT_FALSE(defaults().stringArray("langs"));
    defaults().setString("langs", "de");
    EXPECT_FALSE(defaults().stringArray("langs"));
}

// Seven keys are written and one of them removed, so the file must hold exactly six entries, and a
// relaunch must read each back with its type.
TEST_F(UserDefaultsTest, EveryChangeIsOnDiskAndReadAgainAtTheNextLaunch) {
    defaults().setDouble("userCalibrationFactor", 1.25);
    defaults().setInteger("eyMB8lxc31", -1);
    defaults().setBool("hasAcceptedTerms", true);
    defaults().setString("previousAppVersion", "1.0X");
    defaults().setDate("lastCalibrationDate2", Date{1'234'567'890});
    defaults().setStringArray("AppleLanguages", {"fr"});
    defaults().setString("gone", "x");
    defaults().removeObject("gone");

    // The file is read straight after the writes with no explicit save, so every setter and
    // removeObject must already have written it.
    auto stored = env.storedSettings();
    EXPECT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored.count("gone"), 0u);

    env.relaunch();
    EXPECT_EQ(defaults().doubleValue("userCalibrationFactor"), 1.25);
    EXPECT_EQ(defaults().integer("eyMB8lxc31"), -1);
    EXPECT_TRUE(defaults().boolValue("hasAcceptedTerms"));
    EXPECT_EQ(defaults().string("previousAppVersion"), "1.0X");
    EXPECT_EQ(defaults().date("lastCalibrationDate2"), Date{1'234'567'890});
    EXPECT_EQ(defaults().stringArray("AppleLanguages"), std::vector<std::string>{"fr"});
    EXPECT_FALSE(defaults().object("gone"));
    // No file in the settings folder may have ".tmp" in its name once the writes are done.
    for (auto& entry : fs::directory_iterator(env.settingsFile().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The settings file is overwritten with a cut-off XML property list. After the relaunch the store
// must start empty and report the error. It must keep exactly one copy of the damaged bytes under
// a settings.plist.unreadable- name, and it must still save new values.
TEST_F(UserDefaultsTest, UnreadableFileIsKeptAsideReportedAndReplacedByEmptySettings) {
    defaults().setBool("hasAcceptedTerms", true);
    {
        // std::ios::trunc discards the valid content written just before, so only the partial text
        // is left in the file.
        std::ofstream out(env.settingsFile(), std::ios::trunc);
        out << "<?xml version=\"1.0\"?><plist><dict><key>hasAcc";  // torn by an old crash
    }
    env.relaunch();
    EXPECT_FALSE(defaults().boolValue("hasAcceptedTerms"));
    ASSERT_TRUE(defaults().loadError());
    EXPECT_NE(defaults().loadError()->find("could not be read"), std::string::npos);
    int kept = 0;
    for (auto& entry : fs::directory_iterator(env.settingsFile().parent_path()))
        if (entry.path().filename().string().starts_with("settings.plist.unreadable-")) {
            ++kept;
            EXPECT_NE(readFile(entry.path())->find("hasAcc"), std::string::npos);
        }
    EXPECT_EQ(kept, 1);
    // A write after the failed load must produce a readable file, which the next relaunch
    // confirms.
    defaults().setBool("hasAcceptedTerms", true);  // the store works on
    env.relaunch();
    EXPECT_TRUE(defaults().boolValue("hasAcceptedTerms"));
}

// A device-domain value answers reads until the application stores its own. Removing the
// application's value lets the device value show again, and the device value never appears in the
// settings file.
TEST_F(UserDefaultsTest, DeviceDomainAnswersUntilTheAppSetsItsOwnValue) {
    defaults().setDeviceValue("AppleLanguages", PropertyValue(PropertyArray{"de-CH", "en"}));
    EXPECT_EQ(defaults().stringArray("AppleLanguages"), (std::vector<std::string>{"de-CH", "en"}));
    EXPECT_FALSE(defaults().hasApplicationValue("AppleLanguages"));
    defaults().setStringArray("AppleLanguages", {"fr"});
    EXPECT_EQ(defaults().stringArray("AppleLanguages"), std::vector<std::string>{"fr"});
    defaults().removeObject("AppleLanguages");
    EXPECT_EQ(defaults().stringArray("AppleLanguages"), (std::vector<std::string>{"de-CH", "en"}));
    EXPECT_EQ(env.storedSettings().count("AppleLanguages"), 0u);
}

// The observer records (old, new) pairs as integers, with -99 for no value. So the first set shows
// as {-99, 0} and the removal as {1, -99}, while the write to "other" never reaches it.
TEST_F(UserDefaultsTest, ObserversSeeOldAndNewValuesOfTheirKeyOnly) {
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    auto read = [](const std::optional<PropertyValue>& v) -> std::int64_t {
        return v && v->is<std::int64_t>() ? *v->get<std::int64_t>() : -99;
    };
    auto observation = defaults().observe("illuminanceUnit", [&](auto& oldValue, auto& newValue) {
        changes.emplace_back(read(oldValue), read(newValue));
    });
    defaults().setInteger("illuminanceUnit", 0);
    defaults().setInteger("other", 5);
    defaults().setInteger("illuminanceUnit", 1);
    defaults().removeObject("illuminanceUnit");
    EXPECT_EQ(changes, (std::vector<std::pair<std::int64_t, std::int64_t>>{{-99, 0}, {0, 1}, {1, -99}}));
    // After invalidate() no further call arrives, so the count stays at three.
    observation.invalidate();
    defaults().setInteger("illuminanceUnit", 0);
    EXPECT_EQ(changes.size(), 3u);
}

// The test relies on observers of one key running in the order they were added. The first ends the
// second during the same notification, and the second must then not run at all.
TEST_F(UserDefaultsTest, ObservationEndedByAnEarlierObserverIsNotCalled) {
    int secondCalls = 0;
    // Default-constructed so the first observer's lambda can capture it by reference before the
    // second observation is assigned to it.
    UserDefaults::Observation second;
    auto first = defaults().observe("k", [&](auto&, auto&) { second.invalidate(); });
    second = defaults().observe("k", [&](auto&, auto&) { ++secondCalls; });
    defaults().setBool("k", true);
    EXPECT_EQ(secondCalls, 0);
}

// Writes a dictionary holding each value kind to XML and reads it back. It then checks the binary
// form with a fractional date, INT64_MIN, INT64_MAX and a key outside ASCII.
TEST(PropertyListTest, RoundTripsEveryValueKind) {
    PropertyDictionary root{
        {"negative", PropertyValue(std::int64_t{-42})},
        {"big", PropertyValue(std::int64_t{9'000'000'000})},
        {"real", PropertyValue(0.1)},
        {"text", PropertyValue("Grüße <&> \"x\" 🌱")},
        {"date", PropertyValue(Date{0})},
        {"data", PropertyValue(Data{0, 1, 255})},
        {"list", PropertyValue(PropertyArray{PropertyValue(true), PropertyValue("a")})},
        {"nested", PropertyValue(PropertyDictionary{{"k", PropertyValue(false)}})},
    };
    auto xml = writePropertyListXml(root);
    // Date{0} is the Unix epoch, which the XML form writes as a UTC timestamp to the second.
    EXPECT_NE(xml.find("<date>1970-01-01T00:00:00Z</date>"), std::string::npos) << xml;
    EXPECT_EQ(readPropertyList(xml), root);
    // The binary form, the settings file's, also keeps a date's fraction of a second.
    root["date"] = PropertyValue(Date{0.25});
    root["smallest"] = PropertyValue(std::int64_t{INT64_MIN});
    root["key with ünicode 🌱"] = PropertyValue(std::int64_t{INT64_MAX});
    EXPECT_EQ(readPropertyList(writePropertyListBinary(root)), root);
}

// Empty text, plain text, a property list whose root is an array, and JSON text must all read as
// no dictionary.
TEST(PropertyListTest, RejectsTextThatIsNotADictionaryPropertyList) {
    for (std::string bad : {"", "not a plist", "<plist><array></array></plist>", "{\"json\": 1}"})
        EXPECT_FALSE(readPropertyList(bad)) << bad;
}

}  // namespace
