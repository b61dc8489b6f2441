#pragma once
// The display texts and pictures of the light sources, and the carousel's order of them. Texts
// are looked up in the localisation table of the launch's language the first time they are asked
// for in that language (a change of language takes effect at the next launch); a picture missing
// from the resources is a programming error.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vantelo/main/CarouselLightSourceDisplay.h"

namespace vantelo {

class LightSourceDisplay {
public:
    LightSourceDisplay() = delete;

    // The family labels.
    static const std::string& led();
    static const std::string& hps();
    static const std::string& fl();
    static const std::string& cfl();
    static const std::string& cmh();
    static const std::string& mh();
    static const std::string& incAndHalogen();
    static const std::string& sun();

    // One display per catalogue key.
    static const std::map<std::string, CarouselLightSourceDisplay>& carouselLightSourceDisplays();
    // The display of `key`; nullptr for a key the table lacks.
    static const CarouselLightSourceDisplay* display(std::string_view key);

    // Item i of the carousel shows the light source with key carouselOrder()[i]. It keeps the
    // ceramic metal-halide lamps of a given colour together, so it is not the catalogue's order.
    static const std::vector<std::string>& carouselOrder();
};

// The position of `key` in the carousel; a key not in it is reported as an error and gives 0.
int carouselIndex(std::string_view key);

}  // namespace vantelo
