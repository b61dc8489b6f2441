/*
 * Maps each link state to its debug name and to the Connect button's title; only the connected
 * title carries the connect ID, wrapped in check marks.
 */
#include "vantelo/devmode/VanteloConnectState.h"

namespace vantelo {

std::string_view caseName(VanteloConnectState state) {
    switch (state) {
        case VanteloConnectState::READY: return "READY";
        case VanteloConnectState::CONNECTING: return "CONNECTING";
        case VanteloConnectState::CONNECTED: return "CONNECTED";
        case VanteloConnectState::FAULTY: return "FAULTY";
    }
    // Only a value outside the four cases, such as one cast from an integer, gets here; it falls
    // back to the ready name, just as the title falls back to the ready title.
    return "READY";
}

std::string connectButtonTitle(VanteloConnectState state, const std::string& connectId) {
    switch (state) {
        case VanteloConnectState::READY: return "Vantelo Connect";
        case VanteloConnectState::CONNECTING: return "Connecting \u2026";
        case VanteloConnectState::CONNECTED: return "\u2705 " + connectId + " \u2705";
        case VanteloConnectState::FAULTY: return "Not Connected \u274c";
    }
    return "Vantelo Connect";
}

}  // namespace vantelo
