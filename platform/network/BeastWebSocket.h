#pragma once
// The real WebSocket client (Boost.Beast over OpenSSL). Kept out of WebSocket.h so that only
// BeastWebSocket.cpp compiles Beast and Asio.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/URLRequest.h"
#include "platform/network/WebSocket.h"

namespace network {

// Called by a real client each time it has posted an event to the main queue.
void countPostedEvent();

// What a client takes from the settings when it is made.
struct ClientSettings {
    std::string trustAnchorsPem;
    double keepAliveSeconds = WebSocket::defaultKeepAliveSeconds;
};

std::shared_ptr<WebSocket> makeBeastWebSocket(const foundation::URLRequest& request, ClientSettings settings);

}  // namespace network
