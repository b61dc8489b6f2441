#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/CrashReporter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/Languages.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/LocalizedUrlUtil.h"
#include "vantelo/support/Formatters.h"

namespace vantelo {
namespace {

using foundation::PropertyArray;
using foundation::PropertyValue;

class LanguagesTest : public ::testing::Test {
protected:
    test::TestEnvironment env;

    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    static PropertyValue list(const std::vector<std::string>& texts) {
        PropertyArray array(texts.begin(), texts.end());
        return PropertyValue(array);
    }

    // Crash-report lines naming `key` as an unsupported language, each with its recorded error.
    static std::size_t reports(const std::string& key) {
        auto& reporter = analytics::CrashReporter::shared();
        std::size_t count = 0;
        for (auto& line : reporter.lines())
            if (line.rfind("❌ Error: ", 0) == 0 &&
                line.find(" iOS thought we support lang '" + key + "' but we don't!") != std::string::npos)
                ++count;
        std::size_t recorded = 0;
        for (auto& error : reporter.recordedErrors())
            if (error == analytics::CrashReporter::RecordedError{"vantelo.error", 9905}) ++recorded;
        EXPECT_EQ(recorded, reporter.recordedErrors().size());
        return count;
    }
};

TEST_F(LanguagesTest, CatalogueHasTheEightLanguagesInOrder) {
    const std::vector<Language> expected{
        {"en", "English", "en-us"},      {"de", "Deutsch", "de-de"},       {"fr", "Français", "fr-fr"},
        {"es", "Español", "es-es"},      {"pt", "Português", "pt-br"},     {"ru", "Русский", "ru-ru"},
        {"zh-Hans", "简体中文", "zh-cn"}, {"zh-Hant", "繁體中文", "zh-tw"},
    };
    EXPECT_EQ(Languages::all(), expected);
    EXPECT_EQ(Languages::english(), expected[0]);
    EXPECT_EQ(Languages::german(), expected[1]);
    // A picker row shows the name in the language itself.
    const Pickable& row = Languages::all()[2];
    EXPECT_EQ(row.pickerKey(), "fr");
    EXPECT_EQ(row.pickerTitle(), "Français");
    // Equality needs all three fields.
    EXPECT_NE(Language("de", "Deutsch", "de-ch"), Languages::german());
    EXPECT_NE(Language("de", "German", "de-de"), Languages::german());
}

TEST_F(LanguagesTest, LookupMatchesKeysExactlyAndReportsTheRest) {
    struct Case {
        std::optional<std::string> key;
        std::string language;
        bool reported;
    };
    const std::vector<Case> cases{
        {std::nullopt, "en", false}, {"pt", "pt", false},  {"zh-Hant", "zh-Hant", false}, {"ru", "ru", false},
        {"pt-BR", "en", true},       {"EN", "en", true},   {"de-CH", "en", true},         {"", "en", true},
        {"zh-hans", "en", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key.value_or("(none)"));
        auto before = analytics::CrashReporter::shared().recordedErrors().size();
        EXPECT_EQ(Languages::languageForKey(c.key).key, c.language);
        EXPECT_EQ(reports(c.key.value_or("")), c.reported ? 1u : 0u);
        EXPECT_EQ(analytics::CrashReporter::shared().recordedErrors().size() - before, c.reported ? 1u : 0u);
    }
}

TEST_F(LanguagesTest, LocaleServiceSeparatesTheDevicesLanguageFromTheAppsOverride) {
    struct Case {
        std::string name;
        std::optional<PropertyValue> appOverride;
        std::vector<std::string> device;
        std::string deviceLanguage;
        std::string appLanguage;
        std::string decimalOfOneAndAHalf;  // Formatters::number() follows the device language
    };
    const std::vector<Case> cases{
        {"Swiss German device", std::nullopt, {"de-CH", "en"}, "de-CH", "de", "1.5"},
        {"override on a Swiss German device", list({"fr"}), {"de-CH", "en"}, "de-CH", "fr", "1.5"},
        {"German device, English override", list({"en"}), {"de-DE"}, "de-DE", "en", "1,5"},
        {"Brazilian device", std::nullopt, {"pt-BR"}, "pt-BR", "pt", "1,5"},
        {"Taiwanese device", std::nullopt, {"zh-Hant-TW", "en"}, "zh-Hant-TW", "zh-Hant", "1.5"},
        {"Hong Kong device", std::nullopt, {"zh-HK"}, "zh-HK", "zh-Hant", "1.5"},
        {"Chinese device", std::nullopt, {"zh-Hans-CN"}, "zh-Hans-CN", "zh-Hans", "1.5"},
        {"unsupported first choice", std::nullopt, {"it-IT", "es-ES"}, "it-IT", "es", "1,5"},
        {"nothing supported", std::nullopt, {"ja-JP"}, "ja-JP", "en", "1.5"},
        {"no languages at all", std::nullopt, {}, "en", "en", "1.5"},
        {"override that is no list", PropertyValue("fr"), {"ru-RU"}, "ru-RU", "ru", "1,5"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().removeObject("AppleLanguages");  // the last case's override
        env.relaunch();
        defaults().setDeviceValue("AppleLanguages", list(c.device));
        if (c.appOverride) defaults().set("AppleLanguages", *c.appOverride);
        auto& service = LocaleService::shared();
        EXPECT_EQ(service.deviceLanguage(), c.deviceLanguage);
        EXPECT_EQ(service.appLanguage().key, c.appLanguage);
        EXPECT_EQ(Formatters::number().localeIdentifier(), c.deviceLanguage);
        EXPECT_EQ(Formatters::number().string(1.5), c.decimalOfOneAndAHalf);
        // A list override is put back unchanged; the device's list never becomes one.
        bool restored = c.appOverride && c.appOverride->is<PropertyArray>();
        EXPECT_EQ(defaults().hasApplicationValue("AppleLanguages"), restored);
        EXPECT_EQ(env.storedSettings().count("AppleLanguages"), restored ? 1u : 0u);
        if (restored) {
            EXPECT_EQ(defaults().object("AppleLanguages"), c.appOverride);
        }
    }
}

TEST_F(LanguagesTest, DeviceLanguageChangesStillReachTheAppLaterWithoutAnOverride) {
    defaults().setDeviceValue("AppleLanguages", list({"de-DE"}));
    EXPECT_EQ(LocaleService::shared().appLanguage().key, "de");
    env.relaunch();  // the user switched the device to French meanwhile
    defaults().setDeviceValue("AppleLanguages", list({"fr-FR"}));
    EXPECT_EQ(LocaleService::shared().deviceLanguage(), "fr-FR");
    EXPECT_EQ(LocaleService::shared().appLanguage().key, "fr");
}

TEST_F(LanguagesTest, LocaleServiceIsFixedForTheRunAndCreatedOnce) {
    defaults().setDeviceValue("AppleLanguages", list({"de-CH"}));
    LocaleService* seen[2] = {nullptr, nullptr};
    std::thread first([&] { seen[0] = &LocaleService::shared(); });
    std::thread second([&] { seen[1] = &LocaleService::shared(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    // The picker's choice applies from the next launch only.
    defaults().set("AppleLanguages", list({"ru"}));
    EXPECT_EQ(LocaleService::shared().appLanguage(), Languages::german());
    EXPECT_EQ(LocaleService::shared().deviceLanguage(), "de-CH");
    env.relaunch();
    defaults().setDeviceValue("AppleLanguages", list({"de-CH"}));
    EXPECT_EQ(LocaleService::shared().appLanguage().key, "ru");
    EXPECT_EQ(defaults().stringArray("AppleLanguages"), (std::vector<std::string>{"ru"}));
}

TEST_F(LanguagesTest, LocalizedPathsExistOnlyForGerman) {
    struct Case {
        std::string segment;
        std::string language;
        std::string path;
    };
    const std::vector<Case> cases{
        {"terms", "de", "/terms-de/"}, {"privacy", "de", "/privacy-de/"}, {"terms", "fr", "/terms/"},
        {"privacy", "en", "/privacy/"}, {"other", "de", "/other/"},
    };
    for (auto& c : cases) EXPECT_EQ(LocalizedUrlUtil::localizedPath(c.segment, c.language), c.path);
    defaults().setDeviceValue("AppleLanguages", list({"de-AT"}));
    EXPECT_EQ(LocalizedUrlUtil::localizedPath("terms"), "/terms-de/");
}

}  // namespace
}  // namespace vantelo
