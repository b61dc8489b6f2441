#pragma once
// A secure WebSocket server on loopback for tests of the client: TLS with a test certificate, one
// thread of its own. It records the request target of every connection it accepts, every message
// and close code it receives (a close code as its frame arrives), the pings it gets and the pongs
// that answer its own; it sends text, binary, pings, close frames and frames of its own making to
// the newest connection (once that is upgraded), drops connections without a close frame (or
// right after one), stops reading (a server that no longer takes what is sent, nor answers
// pings), or accepts TCP and never answers the TLS handshake (a server that hangs mid-handshake).
// Tests wait for what it records with bounded waits on a condition, never with sleeps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/Patience.h"

namespace vantelo::test {

class LoopbackWebSocketServer {
public:
    struct Message {
        bool text = false;
        std::string payload;
        bool operator==(const Message&) const = default;
    };

    // `receiveBufferBytes`: the kernel's receive buffer of each connection (0: the system's own,
    // which grows as needed), so that a server that stops reading holds up the client early.
    explicit LoopbackWebSocketServer(const TestIdentity& identity, int receiveBufferBytes = 0);
    ~LoopbackWebSocketServer();
    LoopbackWebSocketServer(const LoopbackWebSocketServer&) = delete;
    LoopbackWebSocketServer& operator=(const LoopbackWebSocketServer&) = delete;

    int port() const;
    // "wss://" + host + ":" + port.
    std::string url(const std::string& host = "localhost") const;

    // From now on TCP connections are accepted and left without a TLS answer.
    void hangHandshakes(bool hang);

    // TCP connections accepted so far, and the upgrades among them (with their request targets).
    std::size_t acceptedCount() const;
    std::vector<std::string> targets() const;
    std::vector<Message> messages() const;
    std::vector<std::uint16_t> closeCodes() const;
    std::vector<std::string> pongs() const;

    bool waitForAccepted(std::size_t count, double timeoutSeconds = kPatienceSeconds) const;
    bool waitForUpgrades(std::size_t count, double timeoutSeconds = kPatienceSeconds) const;
    bool waitForMessages(std::size_t count, double timeoutSeconds = kPatienceSeconds) const;
    bool waitForCloseCodes(std::size_t count, double timeoutSeconds = kPatienceSeconds) const;
    bool waitForPongs(std::size_t count, double timeoutSeconds = kPatienceSeconds) const;
    bool waitForPings(std::size_t count, double timeoutSeconds = kPatienceSeconds) const;
    // Until the messages received so far satisfy `ready`.
    bool waitForMessagesWhere(const std::function<bool(const std::vector<Message>&)>& ready,
                              double timeoutSeconds = kPatienceSeconds) const;

    // While paused, each connection reads one more message (the one it is waiting for) and then
    // nothing, until reading resumes.
    void pauseReading(bool pause);

    // To the newest connection accepted, as soon as its upgrade is done: a client may report its
    // upgrade before the server has finished it.
    // Each message in one frame.
    void sendText(std::string text);
    void sendBinary(std::string bytes);
    void ping(std::string payload);
    void close(std::uint16_t code, std::string reason);
    // Bytes as they go over the wire inside TLS (frames of the server's own making, valid or
    // not), to the newest connection, which goes on.
    void sendRaw(std::string bytes);
    // Ends the connection without a close frame, in the middle of a frame when `midFrame`.
    void drop(bool midFrame = false);
    // Sends `frames` close frames with `code` and `reason` and drops the connection at once,
    // before the client can answer: what many servers do with a client they refuse. The first to
    // the newest connection, the second to every connection from now on, as soon as it is upgraded.
    void closeAndDrop(std::uint16_t code, std::string reason, int frames = 1);
    void closeAndDropUpgrades(std::uint16_t code, std::string reason, int frames = 1);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vantelo::test
