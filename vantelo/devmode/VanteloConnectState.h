#pragma once
// The state of the remote-control link and the Connect button's title for it.
#include <string>
#include <string_view>

namespace vantelo {

enum class VanteloConnectState {
    READY,       // no link (the initial state)
    CONNECTING,  // the operator confirmed a connect ID; the first connection is being opened
    CONNECTED,   // the server accepted the connection
    FAULTY,      // the client reported an error; a new connection is being opened
};

// "READY", "CONNECTING", ...
std::string_view caseName(VanteloConnectState state);
// "Vantelo Connect", "Connecting …", "✅ " + connectId + " ✅", "Not Connected ❌".
std::string connectButtonTitle(VanteloConnectState state, const std::string& connectId);

}  // namespace vantelo
