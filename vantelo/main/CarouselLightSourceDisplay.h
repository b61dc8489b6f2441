#pragma once
#include <memory>
#include <string>

namespace ui {
class Image;
}

namespace vantelo {

// What the carousel (and the calibration pages) show for one light source.
struct CarouselLightSourceDisplay {
    std::string label;     // the family, the same for every member
    std::string sublabel;  // the member's own name
    std::shared_ptr<const ui::Image> image;
};

}  // namespace vantelo
