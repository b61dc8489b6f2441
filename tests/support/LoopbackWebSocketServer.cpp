/*
 * Runs the loopback server behind the header. A State shared by the public methods and one server
 * thread holds the TLS context, the I/O context, the acceptor and every record tests read back.
 * Each Connection goes from the TLS handshake to reading the HTTP request, then the WebSocket
 * accept, then a read loop. Public methods that act on a connection post their work onto the
 * server thread through toNewest, and results are recorded through record(), which holds the mutex
 * and wakes waiters. The destructor posts the shutdown to that thread, joins it, and only then
 * lets the connections go.
 */
#include "tests/support/LoopbackWebSocketServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace vantelo::test {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
}  // namespace

// Declared ahead because State holds pointers to connections while Connection's own members refer
// back to State.
struct Connection;

struct LoopbackWebSocketServer::State {
    // Before the I/O context, so that connections still held by its queued work go first.
    ssl::context context{ssl::context::tls_server};
    // The concurrency hint of one matches the single thread that runs it.
    asio::io_context io{1};
    // Keeps io.run() from returning while nothing is queued, until the destructor's posted stop().
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning = asio::make_work_guard(io);
    tcp::acceptor acceptor{io};
    std::thread thread;

    // Guards and signals every field from here through pings; mutable so the const getters and
    // waitFor can lock and wait.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Read once for each TCP connection as it is accepted, so a change affects only later
    // connections.
    bool hang = false;
    bool paused = false;
    // Close frames, as they go over the wire, that each new connection gets before it is dropped.
    std::string closeAndDrop;
    // Counts TCP connections, including ones left hanging, before any TLS or upgrade.
    std::size_t accepted = 0;
    std::vector<std::string> targets;
    std::vector<Message> messages;
    std::vector<std::uint16_t> closeCodes;
    std::vector<std::string> pongs;
    std::vector<std::string> pings;

    // Server thread only.
    std::vector<std::shared_ptr<Connection>> connections;
    // Sockets kept open but never read, so the client's TLS handshake waits; they are closed only
    // by the destructor.
    std::vector<tcp::socket> hanging;
    // The newest connection accepted over TCP. A client sees its upgrade before this thread has
    // finished it: what a test sends it waits until then.
    std::shared_ptr<Connection> newest;

    // Queues one async accept; its handler queues the next, so one accept stays pending until the
    // acceptor is closed.
    void accept();
    // Runs `action` on the newest connection once it is upgraded.
    void toNewest(std::function<void(const std::shared_ptr<Connection>&)> action);
    // The change runs under the lock, and waiters are woken after it is released.
    template <typename Change>
    void record(Change change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
    // The predicate is checked under the lock; the result is false if it still fails when the
    // timeout ends.
    template <typename Ready>
    bool waitFor(double timeoutSeconds, Ready ready) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), ready);
    }
};

// Kept alive by state.connections and by the `self` copies its pending handlers hold; used only on
// the server thread.
struct Connection : std::enable_shared_from_this<Connection> {
    Connection(tcp::socket socket, LoopbackWebSocketServer::State& state)
        : state(state), stream(std::move(socket), state.context) {}

    // Any error ends the chain silently, leaving the connection listed but with nothing pending.
    void start() {
        auto self = shared_from_this();
        stream.next_layer().async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
            if (ec) return;
            beast::http::async_read(self->stream.next_layer(), self->buffer, self->request,
                                    [self](beast::error_code ec, std::size_t) {
                                        if (ec) return;
                                        self->upgrade();
                                    });
        });
    }

    void upgrade() {
        auto self = shared_from_this();
        // Held by the stream itself: a strong handle here would keep the connection for ever.
        stream.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::pong) state.record([&] { state.pongs.emplace_back(payload); });
            if (kind == websocket::frame_type::ping) state.record([&] { state.pings.emplace_back(payload); });
            // As it arrives: what becomes of the connection after it does not change what was sent.
            if (kind == websocket::frame_type::close) {
                state.record([&] { state.closeCodes.push_back(static_cast<std::uint16_t>(stream.reason().code)); });
            }
        });
        // A message goes out as one frame, as long as it is.
        stream.auto_fragment(false);
        // On success the target is recorded first (this is what waitForUpgrades counts), then
        // upgraded is set so toNewest runs later actions at once.
        stream.async_accept(request, [self](beast::error_code ec) {
            if (ec) return;
            self->state.record([&] { self->state.targets.emplace_back(self->request.target()); });
            self->upgraded = true;
            // Copied under the lock; an empty string means upgrades are not refused.
            std::string refusal;
            self->state.record([&] { refusal = self->state.closeAndDrop; });
            if (!refusal.empty()) return self->writeAndDrop(std::move(refusal));
            // Runs the actions queued before the upgrade in the order queued, before reading
            // starts.
            for (auto& action : std::exchange(self->pending, {})) action(self);
            self->read();
        });
    }

    // While the server is paused the next message is the last one read, and nothing more is
    // (pings included) until it resumes.
    void read() {
        auto self = shared_from_this();
        stream.async_read(buffer, [self](beast::error_code ec, std::size_t) {
            if (ec) return;
            LoopbackWebSocketServer::Message message{self->stream.got_text(), beast::buffers_to_string(self->buffer.data())};
            // Emptied so the next message does not start with this one's bytes.
            self->buffer.consume(self->buffer.size());
            bool paused = false;
            self->state.record([&] {
                self->state.messages.push_back(std::move(message));
                paused = self->state.paused;
            });
            // The flag lets pauseReading(false) restart exactly the connections whose loop ended
            // here.
            if (paused) {
                self->readingStopped = true;
                return;
            }
            self->read();
        });
    }

    // Bytes straight onto the TLS stream, behind what is being sent; the connection goes on.
    void sendRaw(std::string bytes) {
        auto self = shared_from_this();
        // The shared copy keeps the buffer alive until the write completes; its result is ignored.
        auto kept = std::make_shared<std::string>(std::move(bytes));
        asio::async_write(stream.next_layer(), asio::buffer(*kept), [self, kept](beast::error_code, std::size_t) {});
    }

    // Bytes straight onto the TLS stream, then the end of the TCP connection.
    void writeAndDrop(std::string bytes) {
        // Kept in a member so the buffer outlives the write, since the handler holds `self`.
        rawBytes = std::move(bytes);
        auto self = shared_from_this();
        // The TCP connection ends once the write completes, whether it succeeded or not.
        asio::async_write(stream.next_layer(), asio::buffer(rawBytes), [self](beast::error_code, std::size_t) { self->end(); });
    }

    // Shuts down and closes the TCP socket with errors ignored, so no close frame is sent.
    void end() {
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).socket().close(ignored);
    }

    // A stream allows one async write at a time, so writing starts only when the queue was empty;
    // writeNext drains the rest.
    void send(std::string payload, bool text) {
        outbox.emplace_back(text, std::move(payload));
        if (outbox.size() == 1) writeNext();
    }

    // Sets text or binary for the front message; after a failed write every queued message is
    // dropped.
    void writeNext() {
        auto self = shared_from_this();
        stream.text(outbox.front().first);
        stream.async_write(asio::buffer(outbox.front().second), [self](beast::error_code ec, std::size_t) {
            if (ec) {
                self->outbox.clear();
                return;
            }
            self->outbox.pop_front();
            if (!self->outbox.empty()) self->writeNext();
        });
    }

    LoopbackWebSocketServer::State& state;
    Stream stream;
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    // Each entry is (text flag, payload), sent in the order queued.
    std::deque<std::pair<bool, std::string>> outbox;
    std::string rawBytes;
    bool upgraded = false;
    bool readingStopped = false;
    // Actions from toNewest that arrived before the upgrade finished.
    std::vector<std::function<void(const std::shared_ptr<Connection>&)>> pending;
};

// Posted so newest and pending are touched only on the server thread. With no connection yet the
// action is dropped. For example, a test calls sendText after its client reports the upgrade but
// before this server's accept handler runs: the action waits in pending and runs as soon as
// upgraded is set.
void LoopbackWebSocketServer::State::toNewest(std::function<void(const std::shared_ptr<Connection>&)> action) {
    asio::post(io, [this, action = std::move(action)]() mutable {
        if (!newest) return;
        if (newest->upgraded) return action(newest);
        newest->pending.push_back(std::move(action));
    });
}

void LoopbackWebSocketServer::State::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        bool hangThis = false;
        record([&] {
            ++accepted;
            hangThis = hang;
        });
        // Left without a TLS answer; the socket is kept so the client sees an open connection.
        if (hangThis) {
            hanging.push_back(std::move(socket));
        } else {
            auto connection = std::make_shared<Connection>(std::move(socket), *this);
            connections.push_back(connection);
            // Only the latest connection that was not left hanging gets later actions.
            newest = connection;
            connection->start();
        }
        accept();
    });
}

// Loads the test identity from PEM; port 0 lets the system choose a free port, and the first
// accept is queued before the thread starts.
LoopbackWebSocketServer::LoopbackWebSocketServer(const TestIdentity& identity, int receiveBufferBytes)
    : state_(std::make_shared<State>()) {
    auto& state = *state_;
    state.context.use_certificate_chain(asio::buffer(identity.certificatePem));
    state.context.use_private_key(asio::buffer(identity.privateKeyPem), ssl::context::pem);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    state.acceptor.open(endpoint.protocol());
    state.acceptor.set_option(asio::socket_base::reuse_address(true));
    // Set before listening: accepted connections inherit it, with the window it allows.
    if (receiveBufferBytes > 0) state.acceptor.set_option(asio::socket_base::receive_buffer_size(receiveBufferBytes));
    state.acceptor.bind(endpoint);
    state.acceptor.listen();
    state.accept();
    // The lambda holds a reference to the heap State, which stays put for as long as state_ lives.
    state.thread = std::thread([&state] { state.io.run(); });
}

// Acceptor and sockets are closed on the server thread because they are used there; io.stop() ends
// run() and lets the join return.
LoopbackWebSocketServer::~LoopbackWebSocketServer() {
    auto& state = *state_;
    asio::post(state.io, [&state] {
        beast::error_code ignored;
        state.acceptor.close(ignored);
        for (auto& connection : state.connections) beast::get_lowest_layer(connection->stream).socket().close(ignored);
        for (auto& socket : state.hanging) socket.close(ignored);
        state.io.stop();
    });
    state.thread.join();
    // Cleared only after the join, when no handler can run any more.
    state.connections.clear();
    state.newest.reset();
    state.hanging.clear();
}

// Reads the port the system chose when the acceptor was bound.
int LoopbackWebSocketServer::port() const { return state_->acceptor.local_endpoint().port(); }

std::string LoopbackWebSocketServer::url(const std::string& host) const {
    return "wss://" + host + ":" + std::to_string(port());
}

void LoopbackWebSocketServer::hangHandshakes(bool hang) {
    state_->record([&] { state_->hang = hang; });
}

// These getters each return a copy taken under the lock, so a test holds a snapshot.
std::size_t LoopbackWebSocketServer::acceptedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

std::vector<std::string> LoopbackWebSocketServer::targets() const {
    std::lock_guard lock(state_->mutex);
    return state_->targets;
}

std::vector<LoopbackWebSocketServer::Message> LoopbackWebSocketServer::messages() const {
    std::lock_guard lock(state_->mutex);
    return state_->messages;
}

std::vector<std::uint16_t> LoopbackWebSocketServer::closeCodes() const {
    std::lock_guard lock(state_->mutex);
    return state_->closeCodes;
}

std::vector<std::string> LoopbackWebSocketServer::pongs() const {
    std::lock_guard lock(state_->mutex);
    return state_->pongs;
}

// Counts are totals since construction, so waiting for 2 after one has arrived needs only one
// more.
bool LoopbackWebSocketServer::waitForAccepted(std::size_t count, double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return state_->accepted >= count; });
}

bool LoopbackWebSocketServer::waitForUpgrades(std::size_t count, double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return state_->targets.size() >= count; });
}

bool LoopbackWebSocketServer::waitForMessages(std::size_t count, double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return state_->messages.size() >= count; });
}

bool LoopbackWebSocketServer::waitForCloseCodes(std::size_t count, double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return state_->closeCodes.size() >= count; });
}

bool LoopbackWebSocketServer::waitForPongs(std::size_t count, double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return state_->pongs.size() >= count; });
}

bool LoopbackWebSocketServer::waitForPings(std::size_t count, double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return state_->pings.size() >= count; });
}

// `ready` runs under the lock, so it must not call this server's getters, which take the same
// mutex.
bool LoopbackWebSocketServer::waitForMessagesWhere(const std::function<bool(const std::vector<Message>&)>& ready,
                                                   double timeoutSeconds) const {
    return state_->waitFor(timeoutSeconds, [&] { return ready(state_->messages); });
}

// Pausing takes effect after the next message each connection reads. For example, if the client
// sends A and B while paused, A is recorded and the loop stops; on resume the stopped loops
// restart and B is read.
void LoopbackWebSocketServer::pauseReading(bool pause) {
    state_->record([&] { state_->paused = pause; });
    if (pause) return;
    asio::post(state_->io, [state = state_.get()] {
        for (auto& connection : state->connections) {
            if (!std::exchange(connection->readingStopped, false)) continue;
            connection->read();
        }
    });
}

void LoopbackWebSocketServer::sendText(std::string text) {
    state_->toNewest([text = std::move(text)](const std::shared_ptr<Connection>& connection) mutable {
        connection->send(std::move(text), true);
    });
}

void LoopbackWebSocketServer::sendBinary(std::string bytes) {
    state_->toNewest([bytes = std::move(bytes)](const std::shared_ptr<Connection>& connection) mutable {
        connection->send(std::move(bytes), false);
    });
}

void LoopbackWebSocketServer::ping(std::string payload) {
    // The handler's copy of the connection keeps it alive until the ping is written.
    state_->toNewest([payload = std::move(payload)](const std::shared_ptr<Connection>& connection) {
        connection->stream.async_ping(websocket::ping_data(payload.c_str()), [connection](beast::error_code) {});
    });
}

void LoopbackWebSocketServer::close(std::uint16_t code, std::string reason) {
    state_->toNewest([code, reason = std::move(reason)](const std::shared_ptr<Connection>& connection) {
        websocket::close_reason why(code);
        why.reason = reason.c_str();
        connection->stream.async_close(why, [connection](beast::error_code) {});
    });
}

void LoopbackWebSocketServer::drop(bool midFrame) {
    // The client is left waiting for 253 more payload bytes when TCP ends.
    state_->toNewest([midFrame](const std::shared_ptr<Connection>& connection) {
        if (!midFrame) return connection->end();
        // The header of an unmasked 256-byte text frame, and three bytes of its payload.
        connection->writeAndDrop(std::string("\x81\x7e\x01\x00" "abc", 7));
    });
}

void LoopbackWebSocketServer::sendRaw(std::string bytes) {
    state_->toNewest([bytes = std::move(bytes)](const std::shared_ptr<Connection>& connection) mutable {
        connection->sendRaw(std::move(bytes));
    });
}

namespace {

// `frames` unmasked close frames: the code in network order, then the reason (at most 123 bytes).
std::string closeFrames(std::uint16_t code, std::string reason, int frames) {
    // The cap keeps 2 + reason within one length byte. For example, code 1008 and reason "bye"
    // give a length byte of 5, code bytes 0x03 and 0xF0, and a 7-byte frame; frames 2 gives 14
    // bytes, and frames 0 gives an empty string.
    reason.resize(std::min<std::size_t>(reason.size(), 123));
    std::string frame{'\x88', static_cast<char>(2 + reason.size()), static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
    frame += reason;
    std::string bytes;
    for (int i = 0; i < frames; ++i) bytes += frame;
    return bytes;
}

}  // namespace

void LoopbackWebSocketServer::closeAndDrop(std::uint16_t code, std::string reason, int frames) {
    // The frames are built on the calling thread, before the action is posted.
    state_->toNewest([bytes = closeFrames(code, std::move(reason), frames)](const std::shared_ptr<Connection>& connection) {
        connection->writeAndDrop(bytes);
    });
}

void LoopbackWebSocketServer::closeAndDropUpgrades(std::uint16_t code, std::string reason, int frames) {
    const auto bytes = closeFrames(code, std::move(reason), frames);
    // Read by each later upgrade; frames 0 stores an empty string, which turns refusal off again.
    state_->record([&] { state_->closeAndDrop = bytes; });
}

}  // namespace vantelo::test
