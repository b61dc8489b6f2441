#pragma once

namespace vantelo {

// The display zoom factor used with the stored camera position.
class DisplayZoomUtil {
public:
    DisplayZoomUtil() = delete;

    // The main screen's scale divided by its native scale, computed once on first use and kept
    // for the run (1 without display zoom).
    static double zoomFactor();
};

}  // namespace vantelo
