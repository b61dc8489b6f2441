#pragma once
#include <string_view>
#include <vector>

#include "vantelo/measure/LightSource.h"

namespace vantelo {

// The fixed catalogue of light sources. Its order is also the order in which a key is searched;
// the carousel shows its own order.
class LightSources {
public:
    LightSources() = delete;

    static const std::vector<LightSource>& all();
    // "cfl": what a missing or unknown key stands for.
    static const LightSource& defaultLightSource();
    // The first entry with exactly this key (case-sensitive); the default when none has it.
    static const LightSource& byKey(std::string_view key);
};

}  // namespace vantelo
