#pragma once
// The guide pages of the maker's site and the anchors inside the guide on the advanced settings:
// their path segments in English and German, and the addresses built from them.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace vantelo {

// A text that exists in English and possibly in German.
struct LocalizableResource {
    const char* english;
    const char* german;  // nullptr: none

    // German when the app runs in German (all three fields of the catalogue entry) and a German
    // text exists, else English.
    std::string localized() const;
};

enum class Guide {
    GUIDE_OVERVIEW,
    OPTIMAL_PLANT_LIGHTING,
    HOW_TO_MEASURE,
    MEASUREMENT_VALUES_EXPLAINED,
    DIFFUSER_REQUIRED,
    CHOOSE_LIGHT_SOURCE_SETTING,
    COMMON_MISTAKES,
    PRO_SETTINGS,
    CANNABIS_PRO_GUIDE,
    HOUSEPLANT_PRO_GUIDE,
    CORAL_PRO_GUIDE,
    UNDER_WATER,
    CALIBRATE_VANTELO,
    CALCULATOR,
};

enum class GuideHash {
    ADVANCED_READINGS,
    POSITION_INDICATION,
    DISABLE_TOUCHES,
    LATCHING_HOLD,
    SPEECH_MODE,
};

inline constexpr std::array<Guide, 14> allGuides{
    Guide::GUIDE_OVERVIEW,       Guide::OPTIMAL_PLANT_LIGHTING, Guide::HOW_TO_MEASURE,
    Guide::MEASUREMENT_VALUES_EXPLAINED, Guide::DIFFUSER_REQUIRED, Guide::CHOOSE_LIGHT_SOURCE_SETTING,
    Guide::COMMON_MISTAKES,      Guide::PRO_SETTINGS,           Guide::CANNABIS_PRO_GUIDE,
    Guide::HOUSEPLANT_PRO_GUIDE, Guide::CORAL_PRO_GUIDE,        Guide::UNDER_WATER,
    Guide::CALIBRATE_VANTELO,    Guide::CALCULATOR,
};
inline constexpr std::array<GuideHash, 5> allGuideHashes{
    GuideHash::ADVANCED_READINGS, GuideHash::POSITION_INDICATION, GuideHash::DISABLE_TOUCHES,
    GuideHash::LATCHING_HOLD, GuideHash::SPEECH_MODE,
};

const LocalizableResource& resource(Guide guide);
const LocalizableResource& resource(GuideHash hash);
// The case's name as written in code ("PRO_SETTINGS"), for the log.
std::string name(Guide guide);

// The path segment or anchor for the app language.
std::string localized(Guide guide);
std::string localized(GuideHash hash);

// The maker's site root (configuration), without a trailing "/".
std::string guideSiteRoot();
// The page's base address: the site root, "/guides" unless the overview, "/", the segment, "/".
std::string guideUrl(Guide guide);
// What the guide web view loads: the base address, the campaign query and the anchor, if any.
std::string guidePageUrl(Guide guide, std::optional<GuideHash> hash);

inline constexpr const char* GUIDE_QUERY = "?utm_source=vantelo&utm_medium=ios&utm_campaign=guides";

}  // namespace vantelo
