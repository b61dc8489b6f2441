/*
 * Checks the language catalogue, the lookup of a language by key, and how LocaleService derives
 * the device's language, the app's language and the current locale from the device's list, an app
 * override and the region format. Tests share process-wide state through the standard UserDefaults
 * and the shared CrashReporter. Each case calls env.relaunch() before reading
 * LocaleService::shared(), because a run keeps the service it built first. Number texts are
 * compared against ICU's own output for the same language tag, not against fixed strings, so each
 * expectation follows whatever ICU writes for that locale.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/analytics/CrashReporter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/Languages.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/LocalizedUrlUtil.h"
#include "vantelo/support/Double.h"
#include "vantelo/support/Formatters.h"

namespace vantelo {
namespace {

using foundation::PropertyArray;
using foundation::PropertyValue;

// The fixture's TestEnvironment gives each test its own settings and crash-report state, which
// `defaults()` and `reports()` then read.
class LanguagesTest : public ::testing::Test {
protected:
    test::TestEnvironment env;

    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    // Wraps texts in a property-list array, the shape an AppleLanguages value has, for both device
    // values and app overrides.
    static PropertyValue list(const std::vector<std::string>& texts) {
        PropertyArray array(texts.begin(), texts.end());
        return PropertyValue(array);
    }

    // Crash-report lines naming `key` as an unsupported language, each with its recorded error.
    static std::size_t reports(const std::string& key) {
        // The `rfind(..., 0) == 0` test below is a starts-with check, so only lines that open with
        // the error prefix count.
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
    // The order here is the catalogue's order, and all() must match it exactly; english() and
    // german() are its first two entries.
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
    // Matching is exact and case-sensitive with no region stripping: "pt-BR", "EN", "de-CH",
    // "zh-hans" and "" all fall back to English, each with one report. Only an absent key falls
    // back silently.
    const std::vector<Case> cases{
        {std::nullopt, "en", false}, {"pt", "pt", false},  {"zh-Hant", "zh-Hant", false}, {"ru", "ru", false},
        {"pt-BR", "en", true},       {"EN", "en", true},   {"de-CH", "en", true},         {"", "en", true},
        {"zh-hans", "en", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key.value_or("(none)"));
        // Taken before the lookup, so the difference below counts only the errors this one case
        // recorded.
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
        std::optional<std::string> regionFormat;  // the device's
        std::string deviceLanguage;
        std::string appLanguage;
        std::string currentLocale;  // Formatters::number() follows it: the app's language, the device's region
        std::string decimalOfOneAndAHalf;
    };
    // The app's language is the first supported entry in the device's list: "de-CH" gives de,
    // "zh-HK" gives zh-Hant, and "it-IT","es-ES" gives es. The current locale joins that language
    // with the device's region, so the French override on de_CH gives fr_CH and the decimal "1,5".
    // An override that is not a list, such as PropertyValue("fr"), is ignored, giving ru.
    const std::vector<Case> cases{
        {"Swiss German device", std::nullopt, {"de-CH", "en"}, "de_CH", "de-CH", "de", "de_CH", "1.5"},
        {"override on a Swiss German device", list({"fr"}), {"de-CH", "en"}, "de_CH", "de-CH", "fr", "fr_CH", "1,5"},
        {"German device, English override", list({"en"}), {"de-DE"}, "de_DE", "de-DE", "en", "en_DE", "1,5"},
        {"Brazilian device", std::nullopt, {"pt-BR"}, "pt_BR", "pt-BR", "pt", "pt_BR", "1,5"},
        {"Taiwanese device", std::nullopt, {"zh-Hant-TW", "en"}, "zh_TW", "zh-Hant-TW", "zh-Hant", "zh_Hant_TW", "1.5"},
        {"Hong Kong device", std::nullopt, {"zh-HK"}, "zh_HK", "zh-HK", "zh-Hant", "zh_Hant_HK", "1.5"},
        {"Chinese device", std::nullopt, {"zh-Hans-CN"}, "zh_CN", "zh-Hans-CN", "zh-Hans", "zh_Hans_CN", "1.5"},
        {"unsupported first choice", std::nullopt, {"it-IT", "es-ES"}, "it_IT", "it-IT", "es", "es_IT", "1,5"},
        {"nothing supported", std::nullopt, {"ja-JP"}, "ja_JP", "ja-JP", "en", "en_JP", "1.5"},
        {"no languages at all", std::nullopt, {}, std::nullopt, "en", "en", "en", "1.5"},
        {"override that is no list", PropertyValue("fr"), {"ru-RU"}, "ru_RU", "ru-RU", "ru", "ru_RU", "1,5"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the previous case's app override would survive the relaunch and decide
        // this case.
        defaults().removeObject("AppleLanguages");  // the last case's override
        env.relaunch();
        defaults().setDeviceValue("AppleLanguages", list(c.device));
        if (c.regionFormat) defaults().setDeviceValue("AppleLocale", PropertyValue(*c.regionFormat));
        if (c.appOverride) defaults().set("AppleLanguages", *c.appOverride);
        auto& service = LocaleService::shared();
        EXPECT_EQ(service.deviceLanguage(), c.deviceLanguage);
        EXPECT_EQ(service.appLanguage().key, c.appLanguage);
        EXPECT_EQ(Formatters::number().localeIdentifier(), c.currentLocale);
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

// ICU's own text of `value` in the locale of the language tag `tag`, without grouping.
std::string icuText(const std::string& tag, double value, const icu::number::Precision& precision) {
    // The status is threaded through every call, so a failure at any step shows up in the single
    // check below; grouping is off so 1234.56789 gets no thousands separator in any locale.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    const auto text = icu::number::NumberFormatter::withLocale(locale)
                          .grouping(UNUM_GROUPING_OFF)
                          .precision(precision)
                          .formatDouble(value, status)
                          .toString(status);
    EXPECT_TRUE(U_SUCCESS(status)) << tag;
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// A start on a desktop with these locale variables (empty: unset), the interface in `language`:
// the device's region format comes from the environment, as the program's start reads it.
void startOnDesktop(test::TestEnvironment& env, const char* language, const char* lcAll, const char* lcNumeric,
                    const char* lang) {
    // The scoped variables are restored when this function returns, so they are set only while
    // relaunch reads them and never leak into the next case.
    test::ScopedEnvironmentVariable all("LC_ALL", lcAll);
    test::ScopedEnvironmentVariable numeric("LC_NUMERIC", lcNumeric);
    test::ScopedEnvironmentVariable desktop("LANG", lang);
    env.relaunch();
    // The defaults are rebuilt on the environment's settings file after the relaunch, and the main
    // bundle is reset last, so the device's language list is set before the bundle is rebuilt.
    foundation::UserDefaults::resetStandard(env.settingsFile());
    foundation::UserDefaults::standard().setDeviceValue("AppleLanguages", PropertyValue(PropertyArray{language}));
    foundation::Bundle::resetMain();
}

// One current locale, as on the phone: the interface's language with the region of the
// desktop's locale for numbers (LC_ALL, else LC_NUMERIC, else LANG). Both the fixed-point texts
// and the shared formatter write numbers in it, as ICU writes them for that language and region.
TEST_F(LanguagesTest, NumbersAreWrittenInTheInterfacesLanguageWithTheDesktopsRegion) {
    struct Case {
        const char* language;  // the interface's
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        std::string locale;  // the current locale
        std::string tag;     // the same, as a language tag for ICU
    };
    // Traced rules: LC_ALL wins over LC_NUMERIC, which wins over LANG; codeset and "@euro" are
    // dropped, so "fr_CH.UTF-8@euro" gives fr_CH; "C" and "de" carry no region. "es_419" and the
    // unassigned "en_ZZ" keep their region, but "de_Switzerland" and "!" have none that is well
    // formed.
    const Case cases[] = {
        {"de", "", "", "de_CH.UTF-8", "de_CH", "de-CH"},
        {"en", "", "", "de_DE.UTF-8", "en_DE", "en-DE"},
        {"de", "", "", "de.UTF-8", "de", "de"},  // no region
        {"en", "", "", "C.UTF-8", "en", "en"},
        {"fr", "", "", "fr_CH.UTF-8@euro", "fr_CH", "fr-CH"},
        {"en", "", "de_CH.UTF-8", "fr_FR.UTF-8", "en_CH", "en-CH"},  // the locale for numbers first
        {"en", "pt_BR.UTF-8", "de_CH.UTF-8", "fr_FR.UTF-8", "en_BR", "en-BR"},  // LC_ALL before all
        {"de", "C", "", "de_DE.UTF-8", "de", "de"},  // LC_ALL=C: no region at all
        {"zh-Hant", "", "", "zh_TW.UTF-8", "zh_Hant_TW", "zh-Hant-TW"},
        {"ru", "", "", "en_US.UTF-8", "ru_US", "ru-US"},
        {"es", "", "", "es_419.UTF-8", "es_419", "es-419"},
        {"pt", "", "", "en_ZZ.UTF-8", "pt_ZZ", "pt-ZZ"},  // a region no one has: the language's own way
        {"de", "", "", "de_Switzerland", "de", "de"},  // no well-formed region
        {"en", "", "", "!", "en", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " LC_ALL=" + c.lcAll + " LC_NUMERIC=" + c.lcNumeric + " LANG=" + c.lang);
        startOnDesktop(env, c.language, c.lcAll, c.lcNumeric, c.lang);

        EXPECT_EQ(Formatters::currentLocaleIdentifier(), c.locale);
        EXPECT_EQ(formatted(52.23, 1), icuText(c.tag, 52.23, icu::number::Precision::fixedFraction(1)));
        // Whatever rounding ICU applies to 0.5 at zero digits, `formatted` must give the same
        // text.
        EXPECT_EQ(formatted(0.5, 0), icuText(c.tag, 0.5, icu::number::Precision::fixedFraction(0)));
        EXPECT_EQ(LocaleService::shared().appLanguage().key, c.language);
        EXPECT_EQ(Formatters::number().localeIdentifier(), c.locale);
        // The shared formatter writes at most four fraction digits, so it is compared with ICU at
        // maxFraction(4).
        EXPECT_EQ(Formatters::number().string(1234.56789), icuText(c.tag, 1234.56789, icu::number::Precision::maxFraction(4)));
    }
    // The two of the desktop's settings a person meets most.
    for (const auto& [language, lang, dli] : {std::tuple{"de", "de_CH.UTF-8", "52.2"}, std::tuple{"en", "en_DE.UTF-8", "52,2"}}) {
        startOnDesktop(env, language, "", "", lang);
        EXPECT_EQ(formatted(52.23, 1), dli) << lang;
        EXPECT_EQ(Formatters::number().string(52.2), dli) << lang;
    }
}

// Without an override the app's language is derived again from the device's list at each launch,
// so the French list after the relaunch gives fr.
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
    // Two threads race on the first call to shared(); both must receive the same instance, so
    // creation happens once.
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
    // The override list survives the relaunch and the service's start unchanged.
    EXPECT_EQ(defaults().stringArray("AppleLanguages"), (std::vector<std::string>{"ru"}));
}

TEST_F(LanguagesTest, LocalizedPathsExistOnlyForGerman) {
    struct Case {
        std::string segment;
        std::string language;
        std::string path;
    };
    // Only German gets the "-de" suffix, and only for the terms and privacy segments; any other
    // segment or language keeps the plain "/segment/".
    const std::vector<Case> cases{
        {"terms", "de", "/terms-de/"}, {"privacy", "de", "/privacy-de/"}, {"terms", "fr", "/terms/"},
        {"privacy", "en", "/privacy/"}, {"other", "de", "/other/"},
    };
    for (auto& c : cases) EXPECT_EQ(LocalizedUrlUtil::localizedPath(c.segment, c.language), c.path);
    // The one-argument form uses the app's language, here de from the device's "de-AT".
    defaults().setDeviceValue("AppleLanguages", list({"de-AT"}));
    EXPECT_EQ(LocalizedUrlUtil::localizedPath("terms"), "/terms-de/");
}

}  // namespace
}  // namespace vantelo
