/*
 * Checks the guide addresses built from the site root given in VANTELO_SITE_MAKER_ROOT, for each
 * app language. Each language is set by relaunching the environment and giving the device domain
 * that language, after which LocaleService must report it. German gets German page paths, while
 * English and French both get the English ones. A guide's page address adds the campaign query
 * and, when given, an anchor in the app's language.
 */
#include "vantelo/guides/Guide.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/LocaleService.h"

namespace vantelo {
namespace {

class GuideCatalogueTest : public ::testing::Test {
protected:
    // Declared before env, so the variable is set before the environment is built and restored
    // only after it is torn down; members are built in declaration order and destroyed in reverse.
    test::ScopedEnvironmentVariable root{"VANTELO_SITE_MAKER_ROOT", "https://site.example"};
    test::TestEnvironment env;

    // The relaunch lets LocaleService resolve the language anew from the device value set next.
    // Because runIn returns void, the ASSERT only ends this helper and records a failure; it does
    // not stop the calling test.
    void runIn(const std::string& language) {
        env.relaunch();
        foundation::UserDefaults::standard().setDeviceValue(
            "AppleLanguages", foundation::PropertyValue(foundation::PropertyArray{language}));
        ASSERT_EQ(LocaleService::shared().appLanguage().key, language);
    }
};

TEST_F(GuideCatalogueTest, GuideAddressesInEnglishGermanAndFrench) {
    struct Case {
        Guide guide;
        const char* english;
        const char* german;
    };
    const std::vector<Case> cases{
        {Guide::GUIDE_OVERVIEW, "/guides/", "/guides-de/"},
        {Guide::OPTIMAL_PLANT_LIGHTING, "/guides/how-to-optimally-light-your-plants/", "/guides/pflanzen-optimal-beleuchten/"},
        {Guide::HOW_TO_MEASURE, "/guides/how-to-measure-light-with-vantelo/", "/guides/licht-messen-mit-vantelo/"},
        {Guide::MEASUREMENT_VALUES_EXPLAINED, "/guides/measurement-values-explained/", "/guides/alle-messwerte-erklaert/"},
        {Guide::DIFFUSER_REQUIRED, "/guides/diffuser-required/", "/guides/diffusor-benoetigt/"},
        {Guide::CHOOSE_LIGHT_SOURCE_SETTING, "/guides/which-light-to-choose/", "/guides/welche-lampe-wahlen/"},
        {Guide::COMMON_MISTAKES, "/guides/common-mistakes/", "/guides/die-haeufigsten-fehler/"},
        {Guide::PRO_SETTINGS, "/guides/pro-settings-explained/", "/guides/pro-settings-erklaert/"},
        {Guide::CANNABIS_PRO_GUIDE, "/guides/cannabis-lighting-guide/", "/guides/beleuchtungsanleitung-fur-cannabis/"},
        {Guide::HOUSEPLANT_PRO_GUIDE, "/guides/houseplant-lighting-guide/", "/guides/beleuchtungsanleitung-fur-zimmerpflanzen/"},
        {Guide::CORAL_PRO_GUIDE, "/guides/coral-reef-lighting-guide/", "/guides/beleuchtung-fur-korallen/"},
        {Guide::UNDER_WATER, "/guides/how-to-measure-underwater/", "/guides/anleitung-zur-messung-unter-wasser/"},
        {Guide::CALIBRATE_VANTELO, "/guides/how-to-calibrate-vantelo/", "/guides/anleitung-zur-kalibrierung/"},
        {Guide::CALCULATOR, "/guides/calculator/", "/guides/calculator/"},
    };
    // The rows must list every guide in the order of allGuides, which the index comparison in the
    // loop relies on.
    ASSERT_EQ(cases.size(), allGuides.size());
    for (const char* language : {"en", "de", "fr"}) {
        runIn(language);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(std::string(language) + " " + name(c.guide));
            EXPECT_EQ(allGuides[i], c.guide);
            // Only "de" picks the German path, so "fr" expects the English one. The calculator
            // uses the same path in both languages.
            EXPECT_EQ(guideUrl(c.guide), "https://site.example" + std::string(language == std::string("de") ? c.german : c.english));
        }
    }
}

// In both languages the page address is the guide address followed by the fixed utm query. Each
// GuideHash then adds a fragment after the query, translated for German.
TEST_F(GuideCatalogueTest, PageAddressesCarryTheCampaignAndTheAnchorInTheAppLanguage) {
    const std::vector<std::pair<GuideHash, std::pair<const char*, const char*>>> anchors{
        {GuideHash::ADVANCED_READINGS, {"advanced-readings", "erweiterte-anzeige"}},
        {GuideHash::POSITION_INDICATION, {"spirit-level-indicator", "wasserwaage"}},
        {GuideHash::DISABLE_TOUCHES, {"disable-all-touches", "alle-touches-deaktivieren"}},
        {GuideHash::LATCHING_HOLD, {"latching-hold-mode", "einrastender-hold-modus"}},
        {GuideHash::SPEECH_MODE, {"read-aloud", "messwerte-vorlesen"}},
    };
    for (const char* language : {"en", "de"}) {
        runIn(language);
        const bool german = language == std::string("de");
        const std::string base = german ? "https://site.example/guides/pro-settings-erklaert/"
                                        : "https://site.example/guides/pro-settings-explained/";
        EXPECT_EQ(guidePageUrl(Guide::PRO_SETTINGS, std::nullopt),
                  base + "?utm_source=vantelo&utm_medium=ios&utm_campaign=guides");
        for (const auto& [hash, texts] : anchors) {
            EXPECT_EQ(guidePageUrl(Guide::PRO_SETTINGS, hash),
                      base + "?utm_source=vantelo&utm_medium=ios&utm_campaign=guides#" + (german ? texts.second : texts.first));
        }
    }
}

}  // namespace
}  // namespace vantelo
