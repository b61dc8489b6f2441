/*
 * Holds the built-in light sources and resolves stored keys to them, putting the default in place
 * of an unknown key.
 */
#include "vantelo/measure/LightSources.h"

namespace vantelo {

const std::vector<LightSource>& LightSources::all() {
    static const std::vector<LightSource> catalogue{
        {"led_fs", 0.018, 0.0164},
        {"led_rb", 0.039, 0.033},
        {"led_wb", 0.024, 0.024},
        {"hps", 0.0175, 0.0175},
        {"hps_de", 0.013, 0.013},
        {"fl_warm", 0.0168, 0.0168},
        {"fl_daylight", 0.0155, 0.0155},
        {"cfl", 0.0169, 0.0169},
        {"cfl_blue", 0.0152, 0.0152},
        {"cmh", 0.0154, 0.0154},
        {"cmh_3000k", 0.01815, 0.01815},
        {"cmh_agro", 0.017, 0.017},
        {"mh", 0.016, 0.016},
        {"inc", 0.032, 0.032},
        {"hal", 0.035, 0.035},
        {"sun", 0.0196, 0.018},
    };
    return catalogue;
}

const LightSource& LightSources::defaultLightSource() {
    // A separate object from the catalogue's entry with the same key; because equality and hashing
    // use only the key, the two compare equal.
    static const LightSource cfl{"cfl", 0.0169, 0.0169};
    return cfl;
}

const LightSource& LightSources::byKey(std::string_view key) {
    for (const LightSource& source : all()) {
        // Linear search; the returned reference points into static storage and stays valid for the
        // life of the program.
        if (source.key == key) return source;
    }
    return defaultLightSource();
}

}  // namespace vantelo
