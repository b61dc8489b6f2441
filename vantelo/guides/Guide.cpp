/*
 * Holds the English and German path segments of each guide and of each anchor in the settings
 * guide, in tables indexed by the enums' values, and builds guide addresses from them. The app
 * language, read from LocaleService on each call, picks the segment, and the site root comes from
 * Configuration.
 */
#include "vantelo/guides/Guide.h"

#include "vantelo/services/Configuration.h"
#include "vantelo/services/Languages.h"
#include "vantelo/services/LocaleService.h"

namespace vantelo {
namespace {

// Rows follow the order of Guide because resource indexes this table by the enum's value; the
// calculator has no German page, so it stays in English.
constexpr std::array<LocalizableResource, allGuides.size()> kGuides{{
    {"guides", "guides-de"},
    {"how-to-optimally-light-your-plants", "pflanzen-optimal-beleuchten"},
    {"how-to-measure-light-with-vantelo", "licht-messen-mit-vantelo"},
    {"measurement-values-explained", "alle-messwerte-erklaert"},
    {"diffuser-required", "diffusor-benoetigt"},
    {"which-light-to-choose", "welche-lampe-wahlen"},
    {"common-mistakes", "die-haeufigsten-fehler"},
    {"pro-settings-explained", "pro-settings-erklaert"},
    {"cannabis-lighting-guide", "beleuchtungsanleitung-fur-cannabis"},
    {"houseplant-lighting-guide", "beleuchtungsanleitung-fur-zimmerpflanzen"},
    {"coral-reef-lighting-guide", "beleuchtung-fur-korallen"},
    {"how-to-measure-underwater", "anleitung-zur-messung-unter-wasser"},
    {"how-to-calibrate-vantelo", "anleitung-zur-kalibrierung"},
    {"calculator", nullptr},
}};

constexpr std::array<LocalizableResource, allGuideHashes.size()> kHashes{{
    {"advanced-readings", "erweiterte-anzeige"},
    {"spirit-level-indicator", "wasserwaage"},
    {"disable-all-touches", "alle-touches-deaktivieren"},
    {"latching-hold-mode", "einrastender-hold-modus"},
    {"read-aloud", "messwerte-vorlesen"},
}};

// Same order as Guide; name returns these for the log.
constexpr std::array<const char*, allGuides.size()> kNames{
    "GUIDE_OVERVIEW",  "OPTIMAL_PLANT_LIGHTING", "HOW_TO_MEASURE",    "MEASUREMENT_VALUES_EXPLAINED",
    "DIFFUSER_REQUIRED", "CHOOSE_LIGHT_SOURCE_SETTING", "COMMON_MISTAKES", "PRO_SETTINGS",
    "CANNABIS_PRO_GUIDE", "HOUSEPLANT_PRO_GUIDE", "CORAL_PRO_GUIDE", "UNDER_WATER",
    "CALIBRATE_VANTELO", "CALCULATOR",
};

}  // namespace

std::string LocalizableResource::localized() const {
    const bool german = LocaleService::shared().appLanguage() == Languages::german();
    // A null German entry falls back to English even when the app runs in German.
    return german && this->german ? this->german : english;
}

// at throws std::out_of_range for a value outside the table.
const LocalizableResource& resource(Guide guide) { return kGuides.at(static_cast<std::size_t>(guide)); }
const LocalizableResource& resource(GuideHash hash) { return kHashes.at(static_cast<std::size_t>(hash)); }
std::string name(Guide guide) { return kNames.at(static_cast<std::size_t>(guide)); }

std::string localized(Guide guide) { return resource(guide).localized(); }
std::string localized(GuideHash hash) { return resource(hash).localized(); }

std::string guideSiteRoot() { return Configuration::shared().makerSiteRoot(); }

std::string guideUrl(Guide guide) {
    std::string url = guideSiteRoot();
    // OPTIMAL_PLANT_LIGHTING in English gives root + "/guides" +
    // "/how-to-optimally-light-your-plants/"; the overview skips "/guides" and gives root +
    // "/guides/" or root + "/guides-de/".
    if (guide != Guide::GUIDE_OVERVIEW) url += "/guides";
    return url + "/" + localized(guide) + "/";
}

std::string guidePageUrl(Guide guide, std::optional<GuideHash> hash) {
    // The query goes before the anchor because a fragment must end the address.
    std::string url = guideUrl(guide) + GUIDE_QUERY;
    if (hash) url += "#" + localized(*hash);
    return url;
}

}  // namespace vantelo
