#pragma once
#include <utility>
#include <vector>

namespace vantelo {

// How one family of front cameras turns the engine's raw intensity into a linear intensity:
// subtract the dark offset, multiply by M and by a factor interpolated from L_array.
struct DeviceCalibration {
    using Point = std::pair<double, double>;  // (x: raw intensity, factor)

    std::vector<Point> L_array;  // sorted by x; an x may repeat in a row
    double M = 1;
    double I_raw_dark = 0;

    bool operator==(const DeviceCalibration&) const = default;
};

}  // namespace vantelo
