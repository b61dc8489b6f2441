#include "platform/device/Model.h"

namespace device {

std::string Model::description() const {
    switch (kind) {
        case Kind::knownDevice:
            return displayName;
        case Kind::simulator:
            // A simulator of a model the catalogue does not know still says what it simulates.
            return "Simulator (" + (displayName.empty() ? identifier : displayName) + ")";
        case Kind::unrecognised:
            break;
    }
    return identifier;
}

}  // namespace device
