/*
 * Converts diffusers between their stored raw integers, the names analytics reports and their
 * localised display names.
 */
#include "vantelo/measure/Diffuser.h"

#include "platform/foundation/Bundle.h"

namespace vantelo {

std::optional<Diffuser> diffuserFromRaw(int rawValue) {
    switch (rawValue) {
        case 0: return Diffuser::PAP_80;
        case 1: return Diffuser::ACCESSORY;
        // Unlike CoreUserDefaults::diffuser, which reads any other integer as the paper diffuser,
        // this gives none.
        default: return std::nullopt;
    }
}

std::string_view caseName(Diffuser diffuser) {
    switch (diffuser) {
        case Diffuser::PAP_80: return "PAP_80";
        case Diffuser::ACCESSORY: return "ACCESSORY";
    }
    return {};
}

std::string localizedName(Diffuser diffuser) {
    switch (diffuser) {
        case Diffuser::PAP_80: return foundation::localized("generic.diffuser.paper");
        case Diffuser::ACCESSORY: return foundation::localized("generic.diffuser.accessory");
    }
    // Empty only for a value outside the two enumerators.
    return {};
}

}  // namespace vantelo
