#pragma once
#include <memory>
#include <optional>
#include <string>

#include "vantelo/measure/Core.h"

namespace vantelo {

// The engine of screenshot mode: the real engine, with its own 25 Hz timer, except that the
// colour temperature is fixed, since no camera runs to measure one.
class TestCore : public Core {
public:
    static constexpr double fixedCct = 3500;  // K

    using Core::Core;

    std::optional<double> currentCct() override { return fixedCct; }
};

}  // namespace vantelo
