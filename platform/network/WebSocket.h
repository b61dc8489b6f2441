#pragma once
// A WebSocket client. The real one speaks "wss" over TLS (Boost.Beast and OpenSSL, on a thread of
// its own): it checks the server's certificate against the system's trust store and the URL's
// host name, so a self-signed or wrongly named certificate is refused; it offers no compression
// extension; it answers pings itself.
//
// A certificate refused is reported with OpenSSL's reason ("certificate verify failed: hostname
// mismatch", "...: certificate has expired", ...).
//
// Every event reaches the handler on the main queue, never inside the call that caused it (not
// even a refused URL inside `connect`), so a handler may connect again or drop the client.
// Opening (name lookup, TCP, TLS and the upgrade) must end within the request's time-out, counted
// on the main run loop's clock; otherwise the attempt fails with an error event. The name is
// looked up by the lookups every client of the program shares (foundation::NameLookups).
//
// Each client ends with exactly one final event: error, disconnected (the server sent a close
// frame), cancelled (this side closed it with `disconnect`) or peerClosed (the connection ended
// without a close frame). Nothing is reported after it, and nothing once the client is destroyed.
//
// A server that stops reading or answering is found out: behind the message being sent and the
// next one to go (each of any size), messages wait in a queue of at most `sendQueueLimit` bytes;
// past it the oldest text messages are dropped
// first (in this app they carry live data that the next one replaces), and if the binary ones
// alone pass it, the client ends with an error and closes the connection with 1008 (policy
// violation) as soon as the frame under way is out. While open, the client pings the server
// every half keep-alive time and ends with an error when nothing at all has come from the server
// for half that time after a ping. Both count real time on the client's thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/URLRequest.h"

namespace network {

struct WebSocketEvent {
    enum class Kind {
        connected,           // headers: the server's upgrade response
        disconnected,        // reason, code: from the server's close frame
        text,                // data
        binary,              // data
        pong,                // data
        ping,                // data (already answered)
        error,               // error: what went wrong, empty when nothing says more
        viabilityChanged,    // never reported on Linux
        reconnectSuggested,  // never reported on Linux
        cancelled,
        peerClosed,
    };
    Kind kind;
    std::map<std::string, std::string> headers;
    std::string reason;
    std::uint16_t code = 0;
    std::string data;
    std::string error;
};

const char* kindName(WebSocketEvent::Kind kind);
// Whether the event ends its client: error, disconnected, cancelled or peerClosed.
bool isFinal(WebSocketEvent::Kind kind);

class WebSocket {
public:
    using EventHandler = std::function<void(const WebSocketEvent&)>;
    using Factory = std::function<std::shared_ptr<WebSocket>(const foundation::URLRequest&)>;

    // Bytes of messages that may wait behind the one being sent.
    static constexpr std::size_t sendQueueLimit = std::size_t{1} << 20;
    // Bytes of the largest message taken from the server; a longer one ends the connection with
    // an error and a close frame with 1009 (message too big).
    static constexpr std::size_t largestMessageReceived = std::size_t{16} << 20;
    static constexpr double defaultKeepAliveSeconds = 30;

    // A client for `request.url` ("wss://host[:port][/path][?query]"); the request's
    // `timeoutInterval` bounds the opening. Made by the installed factory (a test's fake) or the
    // real client.
    static std::shared_ptr<WebSocket> make(const foundation::URLRequest& request);
    // Installs the factory used from now on; nullptr restores the real client. Returns the one
    // it replaces, so that fakes can nest.
    static Factory setFactory(Factory factory);

    // Certificates (PEM) trusted besides the system's store by clients made from now on: a test's
    // own authority. (The system's store is OpenSSL's default, so a lab's own authority is named
    // by SSL_CERT_FILE or SSL_CERT_DIR.) Empty restores the system store alone.
    static void setAdditionalTrustAnchors(std::string pem);
    // The keep-alive time of clients made from now on (seconds; `defaultKeepAliveSeconds`
    // unless a test shortens it). Returns the time it replaces.
    static double setKeepAliveSeconds(double seconds);

    // Events posted to the main queue by real clients so far, for tests that wait (bounded, on a
    // condition) for a client's thread before draining the main queue.
    static std::uint64_t eventsPosted();
    static bool waitForEventsPosted(std::uint64_t count, double timeoutSeconds);

    virtual ~WebSocket() = default;

    // Main queue only. The handler is called on the main queue.
    virtual void setEventHandler(EventHandler handler) = 0;
    // Opens the connection; a second call does nothing.
    virtual void connect() = 0;
    // Sends a close frame with `closeCode` and ends with `cancelled`; before the connection is
    // open it abandons the attempt (also `cancelled`). Does nothing after the final event.
    virtual void disconnect(std::uint16_t closeCode) = 0;
    // Queued in order, within the queue's bound; dropped unless the connection is open.
    virtual void write(std::string text) = 0;
    virtual void writeData(std::string bytes) = 0;
};

}  // namespace network
