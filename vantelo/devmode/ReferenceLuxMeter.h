#pragma once
#include <optional>

namespace vantelo {

// The reference lux meter as the remote control switches it (its HIOKI command). Its readings
// reach the engine's `refLux`, which the remote control reads there.
class ReferenceLuxMeter {
public:
    virtual ~ReferenceLuxMeter() = default;
    // true connects (scans), false disconnects, none switches by the meter's present state.
    virtual void toggle(std::optional<bool> on) = 0;
};

}  // namespace vantelo
