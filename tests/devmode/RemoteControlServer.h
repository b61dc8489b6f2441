#pragma once
// The remote-control server's side of a session, for tests that drive the device over a real
// `wss` link on loopback: the status message as the device sends it, and one command with the
// binary messages it brings back.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WebSocketWait.h"

namespace vantelo::test {

using Message = LoopbackWebSocketServer::Message;

inline bool isStatus(const Message& message) { return !message.text && message.payload.rfind("{\"heartbeat\":", 0) == 0; }

inline nlohmann::json statusJson(const std::string& device, int battery, bool screenOff, bool onHold,
                                 std::optional<int> coreLogs = std::nullopt) {
    nlohmann::json status = {{"device", device}, {"battery", battery}, {"screenOff", screenOff}, {"onHold", onHold}};
    if (coreLogs) status["coreLogs"] = *coreLogs;
    return {{"heartbeat", status}};
}

// The binary messages among `messages` from index `from` on.
inline std::vector<Message> binaryMessages(const std::vector<Message>& messages, std::size_t from) {
    std::vector<Message> result;
    for (std::size_t i = from; i < messages.size(); ++i) {
        if (!messages[i].text) result.push_back(messages[i]);
    }
    return result;
}

// Sends one command and returns the binary messages the device sent for it: the echo, the
// `replies` and the status message that closes every command. (Live data, in text messages, may
// come in between.) The device is run on the main queue until it has read the command; virtual
// time stands still meanwhile.
inline std::vector<Message> sendCommand(TestEnvironment& env, LoopbackWebSocketServer& server, const std::string& text,
                                        std::size_t replies) {
    const auto before = server.messages().size();
    const std::string line = "CONNECT | Received text: " + text;
    const auto handled = [&] { return std::count(env.logLines().begin(), env.logLines().end(), line); };
    const auto handledBefore = handled();
    server.sendText(text);
    EXPECT_TRUE(drainUntil(env, [&] { return handled() > handledBefore; })) << text;
    env.drain();
    EXPECT_TRUE(server.waitForMessagesWhere(
        [&](const std::vector<Message>& messages) { return binaryMessages(messages, before).size() >= replies + 2; }))
        << text;
    return binaryMessages(server.messages(), before);
}

}  // namespace vantelo::test
