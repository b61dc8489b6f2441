#pragma once
// Numbers of a measurement series as JSON: finite ones as numbers, the others as the texts
// "inf", "-inf" and "nan", which JSON has no numbers for.
#include <nlohmann/json.hpp>

namespace vantelo {

nlohmann::ordered_json seriesNumber(double value);
// A single-precision value as the number its shortest text reads (1.8f as 1.8, not
// 1.7999999523162842).
nlohmann::ordered_json seriesNumber(float value);

}  // namespace vantelo
