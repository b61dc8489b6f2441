/*
 * Series values as JSON, where non-finite ones become texts; a float is carried as the double its
 * shortest text reads.
 */
#include "vantelo/devmode/SeriesJson.h"

#include <cmath>

#include "platform/foundation/NumberText.h"

namespace vantelo {

nlohmann::ordered_json seriesNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

nlohmann::ordered_json seriesNumber(float value) {
    if (!std::isfinite(value)) return seriesNumber(static_cast<double>(value));
    // If reading the shortest text back fails, the float widened to double is used instead.
    return foundation::parseDouble(foundation::describe(value)).value_or(static_cast<double>(value));
}

}  // namespace vantelo
