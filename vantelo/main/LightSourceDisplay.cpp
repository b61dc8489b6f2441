/*
 * Builds the family labels and the per-key carousel displays from the localisation table, once per
 * preferred language. It hands out references into that language's store. The carousel order is a
 * fixed list of the same 16 keys the display table holds, and carouselIndex maps a key to its
 * place in that list.
 */
#include "vantelo/main/LightSourceDisplay.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/ui/ImageResource.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/ErrorCode.h"

namespace vantelo {

namespace {

// The texts and pictures in one language.
struct Displays {
    // Family labels, each also copied into the carousel entries of its family.
    std::string led, hps, fl, cfl, cmh, mh, incAndHalogen, sun;
    std::map<std::string, CarouselLightSourceDisplay> carousel;

    Displays()
        : led(foundation::localized("light_source.led.short.label")),
          hps(foundation::localized("light_source.hps.short.label")),
          fl(foundation::localized("light_source.fl.short.label")),
          cfl(foundation::localized("light_source.cfl.short.label")),
          cmh(foundation::localized("light_source.cmh.short.label")),
          mh(foundation::localized("light_source.mh.short.label")),
          incAndHalogen(foundation::localized("light_source_carousel.inc.short.label")),
          sun(foundation::localized("light_source.sun.short.label")) {
        // The title of each entry is its family label; only the sublabel and the picture differ
        // per key.
        auto entry = [](const std::string& family, const char* sublabelKey, const char* image) {
            return CarouselLightSourceDisplay{family, foundation::localized(sublabelKey), ui::requiredImage(image)};
        };
        // Warm-white fluorescent lamps show the red picture and text, daylight ones the blue.
        carousel = {
            {"led_fs", entry(led, "light_source_carousel.led_fs.sublabel", "led-fs")},
            {"led_rb", entry(led, "light_source_carousel.led_rb.sublabel", "led-rb")},
            {"led_wb", entry(led, "light_source_carousel.led_wb.sublabel", "led-wb")},
            {"hps", entry(hps, "light_source_carousel.hps_standard.sublabel", "hps")},
            {"hps_de", entry(hps, "light_source_carousel.hps_de.sublabel", "hps-de")},
            {"fl_warm", entry(fl, "light_source_carousel.fl_red.sublabel", "fl-red")},
            {"fl_daylight", entry(fl, "light_source_carousel.fl_blue.sublabel", "fl-blue")},
            {"cfl", entry(cfl, "light_source_carousel.cfl_red.sublabel", "cfl-red")},
            {"cfl_blue", entry(cfl, "light_source_carousel.cfl_blue.sublabel", "cfl-blue")},
            {"cmh", entry(cmh, "light_source_carousel.cmh.sublabel", "cmh")},
            {"cmh_3000k", entry(cmh, "light_source_carousel.cmh_3000k.sublabel", "cmh-3000k")},
            {"cmh_agro", entry(cmh, "light_source_carousel.cmh_agro.sublabel", "cmh-agro")},
            {"mh", entry(mh, "light_source_carousel.mh.sublabel", "mh")},
            {"inc", entry(incAndHalogen, "light_source.inc_regular.label", "inc")},
            {"hal", entry(incAndHalogen, "light_source.inc_halogen.label", "hal")},
            {"sun", entry(sun, "light_source_carousel.sun.sublabel", "sun")},
        };
    }
};

// The displays in the language of this launch, built on its first use. A launch keeps its
// language, but one process may launch several times in different languages (the tests do), so
// each language keeps its own: nothing translated for one launch is shown in another, and what a
// caller was handed stays valid.
const Displays& displays() {
    // The mutex guards the map, so two threads asking for a new language at once cannot both build
    // and insert it.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Displays>> byLanguage;
    // Read on every call, so a later launch in another language gets its own set.
    const std::string language = foundation::Bundle::main().preferredLocalization();
    std::lock_guard lock(mutex);
    // operator[] inserts an empty slot for a language not seen yet, and it is filled under the
    // same lock.
    auto& displays = byLanguage[language];
    // Localising and loading the pictures happen while the lock is held, so other callers wait for
    // the first build.
    if (!displays) displays = std::make_unique<Displays>();
    // The unique_ptr keeps each set at a fixed address, so references already handed out stay
    // valid when later languages are added to the map.
    return *displays;
}

}  // namespace

const std::string& LightSourceDisplay::led() { return displays().led; }
const std::string& LightSourceDisplay::hps() { return displays().hps; }
const std::string& LightSourceDisplay::fl() { return displays().fl; }
const std::string& LightSourceDisplay::cfl() { return displays().cfl; }
const std::string& LightSourceDisplay::cmh() { return displays().cmh; }
const std::string& LightSourceDisplay::mh() { return displays().mh; }
const std::string& LightSourceDisplay::incAndHalogen() { return displays().incAndHalogen; }
const std::string& LightSourceDisplay::sun() { return displays().sun; }

const std::map<std::string, CarouselLightSourceDisplay>& LightSourceDisplay::carouselLightSourceDisplays() {
    return displays().carousel;
}

const CarouselLightSourceDisplay* LightSourceDisplay::display(std::string_view key) {
    const auto& displays = carouselLightSourceDisplays();
    // The key is copied into a std::string because this map's comparator does not take a
    // string_view.
    auto found = displays.find(std::string(key));
    // The pointer points into the language's store and stays valid as its references do.
    return found == displays.end() ? nullptr : &found->second;
}

const std::vector<std::string>& LightSourceDisplay::carouselOrder() {
    // Built once, on first call; it holds only keys, so it is the same in every language.
    static const std::vector<std::string> order = {
        "led_fs", "led_rb",    "led_wb",   "hps", "hps_de", "fl_warm", "fl_daylight", "cfl",
        "cfl_blue", "cmh_3000k", "cmh_agro", "cmh", "mh",     "inc",     "hal",         "sun",
    };
    return order;
}

int carouselIndex(std::string_view key) {
    const auto& order = LightSourceDisplay::carouselOrder();
    auto found = std::find(order.begin(), order.end(), key);
    if (found == order.end()) {
        AnalyticsService::shared().logError(ErrorCode::lightSourceNotFound, "key = " + std::string(key));
        // 0 puts the carousel at its first item rather than failing.
        return 0;
    }
    return static_cast<int>(found - order.begin());
}

}  // namespace vantelo
