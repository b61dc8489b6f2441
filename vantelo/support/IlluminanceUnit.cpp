/*
 * Maps stored raw values to illuminance units, and each unit to its localised short and full
 * texts.
 */
#include "vantelo/support/IlluminanceUnit.h"

#include "platform/foundation/Bundle.h"

namespace vantelo {

std::optional<IlluminanceUnit> illuminanceUnitFromRaw(int rawValue) {
    switch (rawValue) {
        case 0: return IlluminanceUnit::FC;
        case 1: return IlluminanceUnit::LUX;
        // Any stored value other than 0 or 1 gives no unit, and the caller chooses the fallback.
        default: return std::nullopt;
    }
}

std::string shortText(IlluminanceUnit unit) {
    switch (unit) {
        case IlluminanceUnit::FC: return foundation::localized("generic.foot_candle.short_text");
        case IlluminanceUnit::LUX: return foundation::localized("generic.lux.full_text");
    }
    // Reached only by a value outside the enumerators, such as one cast from an int; it gives an
    // empty string.
    return {};
}

std::string fullText(IlluminanceUnit unit) {
    switch (unit) {
        case IlluminanceUnit::FC: return foundation::localized("generic.foot_candle.full_text");
        case IlluminanceUnit::LUX: return foundation::localized("generic.lux.full_text");
    }
    // Reached in the same way, with the same empty result.
    return {};
}

}  // namespace vantelo
