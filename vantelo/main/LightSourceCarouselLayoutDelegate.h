#pragma once

namespace vantelo {

// Hears which item of the carousel is nearest its middle, many times while it scrolls (once per
// visible item and layout pass); the index may lie outside the items while the strip overscrolls.
class LightSourceCarouselLayoutDelegate {
public:
    virtual ~LightSourceCarouselLayoutDelegate() = default;
    virtual void carouselCenteredIndexChanged(int index) = 0;
};

}  // namespace vantelo
