/*
 * Gives each ManagerState a printable name; a value outside the enumerators, such as a cast raw
 * number, also reads "unknown".
 */
#include "platform/bluetooth/BluetoothTypes.h"

namespace bluetooth {

const char* name(ManagerState state) {
    switch (state) {
        case ManagerState::unknown: return "unknown";
        case ManagerState::resetting: return "resetting";
        case ManagerState::unsupported: return "unsupported";
        case ManagerState::unauthorized: return "unauthorized";
        case ManagerState::poweredOff: return "poweredOff";
        case ManagerState::poweredOn: return "poweredOn";
    }
    return "unknown";
}

}  // namespace bluetooth
