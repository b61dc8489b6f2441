#pragma once
#include <functional>
#include <string>

namespace vantelo {

// A type of lamp with the two factors that turn an illuminance into a PPFD. Two light sources
// are the same when their keys match: the key is what is stored and what screens look up.
struct LightSource {
    std::string key;
    double luxToPpfdFactor = 0;           // µmol/m²/s per lux, with the paper diffuser
    double luxToPpfdFactorAccessory = 0;  // µmol/m²/s per lux, with the accessory diffuser

    bool operator==(const LightSource& other) const { return key == other.key; }
};

}  // namespace vantelo

template <>
struct std::hash<vantelo::LightSource> {
    std::size_t operator()(const vantelo::LightSource& source) const noexcept {
        return std::hash<std::string>{}(source.key);
    }
};
