#include "vantelo/main/LightSourceDisplay.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/ui/ImageResource.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/ErrorCode.h"

namespace vantelo {

const std::string& LightSourceDisplay::led() {
    static const std::string text = foundation::localized("light_source.led.short.label");
    return text;
}
const std::string& LightSourceDisplay::hps() {
    static const std::string text = foundation::localized("light_source.hps.short.label");
    return text;
}
const std::string& LightSourceDisplay::fl() {
    static const std::string text = foundation::localized("light_source.fl.short.label");
    return text;
}
const std::string& LightSourceDisplay::cfl() {
    static const std::string text = foundation::localized("light_source.cfl.short.label");
    return text;
}
const std::string& LightSourceDisplay::cmh() {
    static const std::string text = foundation::localized("light_source.cmh.short.label");
    return text;
}
const std::string& LightSourceDisplay::mh() {
    static const std::string text = foundation::localized("light_source.mh.short.label");
    return text;
}
const std::string& LightSourceDisplay::incAndHalogen() {
    static const std::string text = foundation::localized("light_source_carousel.inc.short.label");
    return text;
}
const std::string& LightSourceDisplay::sun() {
    static const std::string text = foundation::localized("light_source.sun.short.label");
    return text;
}

const std::map<std::string, CarouselLightSourceDisplay>& LightSourceDisplay::carouselLightSourceDisplays() {
    static const std::map<std::string, CarouselLightSourceDisplay> displays = [] {
        auto entry = [](const std::string& family, const std::string& sublabel, const char* image) {
            return CarouselLightSourceDisplay{family, sublabel, ui::requiredImage(image)};
        };
        // Warm-white fluorescent lamps show the red picture and text, daylight ones the blue.
        return std::map<std::string, CarouselLightSourceDisplay>{
            {"led_fs", entry(led(), foundation::localized("light_source_carousel.led_fs.sublabel"), "led-fs")},
            {"led_rb", entry(led(), foundation::localized("light_source_carousel.led_rb.sublabel"), "led-rb")},
            {"led_wb", entry(led(), foundation::localized("light_source_carousel.led_wb.sublabel"), "led-wb")},
            {"hps", entry(hps(), foundation::localized("light_source_carousel.hps_standard.sublabel"), "hps")},
            {"hps_de", entry(hps(), foundation::localized("light_source_carousel.hps_de.sublabel"), "hps-de")},
            {"fl_warm", entry(fl(), foundation::localized("light_source_carousel.fl_red.sublabel"), "fl-red")},
            {"fl_daylight", entry(fl(), foundation::localized("light_source_carousel.fl_blue.sublabel"), "fl-blue")},
            {"cfl", entry(cfl(), foundation::localized("light_source_carousel.cfl_red.sublabel"), "cfl-red")},
            {"cfl_blue", entry(cfl(), foundation::localized("light_source_carousel.cfl_blue.sublabel"), "cfl-blue")},
            {"cmh", entry(cmh(), foundation::localized("light_source_carousel.cmh.sublabel"), "cmh")},
            {"cmh_3000k", entry(cmh(), foundation::localized("light_source_carousel.cmh_3000k.sublabel"), "cmh-3000k")},
            {"cmh_agro", entry(cmh(), foundation::localized("light_source_carousel.cmh_agro.sublabel"), "cmh-agro")},
            {"mh", entry(mh(), foundation::localized("light_source_carousel.mh.sublabel"), "mh")},
            {"inc", entry(incAndHalogen(), foundation::localized("light_source.inc_regular.label"), "inc")},
            {"hal", entry(incAndHalogen(), foundation::localized("light_source.inc_halogen.label"), "hal")},
            {"sun", entry(sun(), foundation::localized("light_source_carousel.sun.sublabel"), "sun")},
        };
    }();
    return displays;
}

const CarouselLightSourceDisplay* LightSourceDisplay::display(std::string_view key) {
    const auto& displays = carouselLightSourceDisplays();
    auto found = displays.find(std::string(key));
    return found == displays.end() ? nullptr : &found->second;
}

const std::vector<std::string>& LightSourceDisplay::carouselOrder() {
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
        return 0;
    }
    return static_cast<int>(found - order.begin());
}

}  // namespace vantelo
