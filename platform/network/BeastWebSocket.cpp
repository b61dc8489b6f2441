#include "platform/network/BeastWebSocket.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <boost/asio/compose.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NameLookups.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/CloseFrameScreen.h"
#include "platform/network/WebSocketUrl.h"

namespace network {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Kind = WebSocketEvent::Kind;

// Set up before the stream exists: OpenSSL copies the verification settings into each
// connection when it is made.
ssl::context makeContext(const std::string& trustAnchorsPem) {
    ssl::context context(ssl::context::tls_client);
    context.set_options(ssl::context::default_workarounds | ssl::context::no_compression |
                        ssl::context::no_sslv2 | ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                        ssl::context::no_tlsv1_1);
    context.set_default_verify_paths();
    if (!trustAnchorsPem.empty()) {
        boost::system::error_code ignored;
        context.add_certificate_authority(asio::buffer(trustAnchorsPem), ignored);
    }
    context.set_verify_mode(ssl::verify_peer);
    return context;
}

// The TLS stream under the WebSocket. A type of its own for two reasons: what the WebSocket
// reads passes the close-code screen first (CloseFrameScreen.h), and how a connection is torn
// down once a close frame has gone out (async_teardown below, found by argument lookup).
class TlsStream : public beast::ssl_stream<beast::tcp_stream> {
public:
    using Base = beast::ssl_stream<beast::tcp_stream>;
    using Base::ssl_stream;

    // Reads into the first buffer that has room only, which a read may always do: the screen
    // changes and holds back bytes in one contiguous piece.
    template <typename MutableBuffers, typename Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        asio::mutable_buffer into;
        for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers); ++it) {
            into = *it;
            if (into.size() > 0) break;
        }
        return asio::async_compose<Handler, void(beast::error_code, std::size_t)>(ScreenedRead{*this, into},
                                                                                  handler, *this);
    }

    std::optional<std::uint16_t> takenCloseCode() const { return screen_.takenCloseCode(); }

private:
    struct ScreenedRead {
        TlsStream& stream;
        asio::mutable_buffer into;
        std::size_t held = 0;
        bool reading = false;
        bool unscreened = false;  // a read of nothing

        template <typename Self>
        void operator()(Self& self, beast::error_code ec = {}, std::size_t got = 0) {
            auto& screen = stream.screen_;
            auto* bytes = static_cast<std::uint8_t*>(into.data());
            if (!reading) {
                reading = true;
                const auto back = screen.heldBack();
                if (into.size() == 0) {
                    unscreened = true;
                    return static_cast<Base&>(stream).async_read_some(into, std::move(self));
                }
                std::copy_n(back.begin(), std::min(back.size(), into.size()), bytes);
                held = back.size();
                if (into.size() <= held) {
                    // No room for the byte that decides: the held one goes on as it came.
                    screen.releaseHeld();
                    return asio::post(stream.get_executor(), [self = std::move(self), held = held]() mutable {
                        self.complete({}, held);
                    });
                }
                return static_cast<Base&>(stream).async_read_some(into + held, std::move(self));
            }
            if (unscreened || (ec && got == 0)) return self.complete(ec, got);
            const std::size_t total = held + got;
            const std::size_t passed = screen.screen({bytes, total});
            // Only the byte held back came: it waits, in place, for the next.
            if (passed == 0 && !ec) {
                held = total;
                return static_cast<Base&>(stream).async_read_some(into + held, std::move(self));
            }
            self.complete(ec, passed);
        }
    };

    CloseFrameScreen screen_;
};

// The end of a connection after this side's close frame. The TLS layer's own shutdown sends
// close_notify at once and fails on whatever the peer still sends (its answering close frame,
// the rest of a frame refused as too large): "application data after close notify", which the
// stream then reported instead of why it closed, and a socket closed with data unread is reset,
// so the peer could lose the close frame. Here what the peer still sends is read and dropped
// until it ends its side (bounded by the stream's close time-out), then close_notify answers
// its own. The teardown itself never fails: the close frame has said all there is to say.
struct TlsTeardown {
    TlsStream& stream;
    std::unique_ptr<std::array<char, 16 * 1024>> buffer = std::make_unique<std::array<char, 16 * 1024>>();
    enum class Step { start, draining, shuttingDown } step = Step::start;

    template <typename Self>
    void operator()(Self& self, beast::error_code ec = {}, std::size_t = 0) {
        switch (step) {
            case Step::start:
                step = Step::draining;
                return stream.async_read_some(asio::buffer(*buffer), std::move(self));
            case Step::draining:
                if (!ec) return stream.async_read_some(asio::buffer(*buffer), std::move(self));
                if (ec != asio::error::eof) return self.complete({});
                // The peer's close_notify: answered, and the connection is over.
                step = Step::shuttingDown;
                return stream.async_shutdown(std::move(self));
            case Step::shuttingDown:
                return self.complete({});
        }
    }
};

template <typename Handler>
void async_teardown(beast::role_type, TlsStream& stream, Handler&& handler) {
    asio::async_compose<Handler, void(beast::error_code)>(TlsTeardown{stream}, handler, stream);
}

WebSocketEvent event(Kind kind) {
    WebSocketEvent result;
    result.kind = kind;
    return result;
}

class Session;

// Where a name lookup hands its answer: the session while it lives, nothing once it is gone.
struct LookupMailbox final : foundation::NameLookupWaiter {
    std::mutex mutex;
    Session* session = nullptr;

    void answered(const foundation::NameLookupResult& result) override;
};

struct Outgoing {
    bool text = false;
    std::string payload;
};

// Everything here runs on the client's own thread, apart from the constructor and destructor
// (main thread, while that thread does not run). Completion handlers hold a raw pointer: the
// client joins the thread before it destroys the session, and the handlers still queued then are
// destroyed with the I/O context without running. Nothing on that thread waits for the network:
// the name lookup runs on a detached thread (foundation::NameLookups), everything else is
// asynchronous.
class Session {
public:
    using Emit = std::function<void(WebSocketEvent)>;

    Session(WebSocketUrl url, const ClientSettings& settings, double timeoutSeconds, Emit emit)
        : url_(std::move(url)),
          context_(makeContext(settings.trustAnchorsPem)),
          timeoutSeconds_(timeoutSeconds),
          keepAliveSeconds_(settings.keepAliveSeconds),
          emit_(std::move(emit)) {
        mailbox_->session = this;
    }

    ~Session() {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->session = nullptr;
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    asio::io_context& ioContext() { return ioContext_; }

    // `askedAt`: the main run loop's time of the client's connect.
    void start(foundation::Nanoseconds askedAt) {
        if (phase_ != Phase::idle) return;
        phase_ = Phase::opening;
        if (!foundation::NameLookups::shared().lookUp(url_.host, url_.port, askedAt, timeoutSeconds_, mailbox_)) {
            finish(errorEvent("no thread for the name lookup"));
        }
    }

    void timeOut() {
        if (phase_ != Phase::opening) return;
        finish(errorEvent("The request timed out."));
    }

    void disconnect(std::uint16_t code) {
        if (phase_ == Phase::idle || phase_ == Phase::opening) {
            finish(event(Kind::cancelled));
            return;
        }
        if (phase_ != Phase::open) return;
        close(code);
    }

    void write(std::string payload, bool text) {
        if (phase_ != Phase::open) return;
        queuedBytes_ += payload.size();
        outbox_.push_back({text, std::move(payload)});
        if (!writing_) return writeNext();
        if (backlog() > WebSocket::sendQueueLimit) makeRoom();
    }

    // The client is going away: the connection ends now, without a close handshake.
    void abandon() {
        phase_ = Phase::finished;
        closeDeadline_.cancel();
        closeSocket();
    }

private:
    friend struct LookupMailbox;
    enum class Phase { idle, opening, open, closing, finished };

    static WebSocketEvent errorEvent(std::string message) {
        auto result = event(Kind::error);
        result.error = std::move(message);
        return result;
    }

    void onResolved(const foundation::NameLookupResult& result) {
        if (phase_ != Phase::opening) return;
        const auto port = static_cast<unsigned short>(std::stoi(url_.port));
        endpoints_.clear();
        for (const auto& text : result.addresses) {
            beast::error_code invalid;
            const auto address = asio::ip::make_address(text, invalid);
            if (!invalid) endpoints_.emplace_back(address, port);
        }
        if (endpoints_.empty()) {
            return finish(errorEvent(result.error.empty() ? "no address for " + url_.host : result.error));
        }
        beast::get_lowest_layer(stream_).async_connect(endpoints_, [this](beast::error_code ec, const tcp::endpoint&) {
            onConnected(ec);
        });
    }

    void onConnected(beast::error_code ec) {
        if (phase_ != Phase::opening) return;
        if (ec) return fail(ec);
        // Replies go out as they are written: with Nagle's algorithm a short message that follows
        // another (the status after an echo) waits for the server's delayed acknowledgement.
        beast::error_code ignored;
        beast::get_lowest_layer(stream_).socket().set_option(tcp::no_delay(true), ignored);
        auto& tls = stream_.next_layer();
        // The name goes into the handshake (SNI) for virtual hosts; an address may not.
        if (!url_.hostIsAddress) SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str());
        tls.set_verify_mode(ssl::verify_peer);
        // OpenSSL checks the name itself (rather than a verify callback), so that a wrong name
        // is its verification result like any other reason and can be told apart.
        X509_VERIFY_PARAM* checks = SSL_get0_param(tls.native_handle());
        X509_VERIFY_PARAM_set_hostflags(checks, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const int named = url_.hostIsAddress ? X509_VERIFY_PARAM_set1_ip_asc(checks, url_.host.c_str())
                                             : X509_VERIFY_PARAM_set1_host(checks, url_.host.c_str(), url_.host.size());
        // Without the name to check, any certificate of a trusted authority would pass.
        if (named != 1) return finish(errorEvent("the host name cannot be checked: " + url_.host));
        tls.async_handshake(ssl::stream_base::client, [this](beast::error_code ec) { onTlsReady(ec); });
    }

    void onTlsReady(beast::error_code ec) {
        if (phase_ != Phase::opening) return;
        if (ec) {
            // "certificate verify failed" alone does not say what to mend on the server.
            const long verified = SSL_get_verify_result(stream_.next_layer().native_handle());
            if (verified != X509_V_OK) return finish(errorEvent(ec.message() + ": " + X509_verify_cert_error_string(verified)));
            return fail(ec);
        }
        // The opening is bounded by the request's time-out on the main run loop; a close
        // handshake that the server never answers gives up after the same few seconds. Once
        // open, the stream pings after half the keep-alive time without a byte from the server
        // and gives up (a time-out error on the read) after the whole time.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = kCloseSeconds;
        timeouts.idle_timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(keepAliveSeconds_));
        timeouts.keep_alive_pings = true;
        stream_.set_option(timeouts);
        stream_.set_option(websocket::permessage_deflate{});
        // A message past it is refused with 1009 (too big) before its payload is read.
        stream_.read_message_max(WebSocket::largestMessageReceived);
        stream_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "Vantelo"); }));
        stream_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::close) {
                // The server has said why it ends the connection; whatever its TCP connection
                // does next (many servers drop it at once, before the close is answered), that
                // is how this connection ends.
                serverClose_ = stream_.reason();
                // A registered code the stream does not know was shown to it as another.
                if (const auto taken = stream_.next_layer().takenCloseCode()) serverClose_->code = *taken;
                return;
            }
            auto control = event(kind == websocket::frame_type::ping ? Kind::ping : Kind::pong);
            control.data = std::string(payload);
            report(std::move(control));
        });
        stream_.async_handshake(response_, url_.hostHeader(), url_.target, [this](beast::error_code ec) {
            onUpgraded(ec);
        });
    }

    void onUpgraded(beast::error_code ec) {
        if (phase_ != Phase::opening) return;
        if (ec) return fail(ec);
        phase_ = Phase::open;
        auto connected = event(Kind::connected);
        for (const auto& field : response_) {
            connected.headers[std::string(field.name_string())] = std::string(field.value());
        }
        report(std::move(connected));
        read();
    }

    // Always under way while the connection is open or closing: the stream answers pings and
    // close frames only while it reads.
    void read() {
        stream_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
            if (phase_ == Phase::finished) return;
            if (ec) return onReadFailed(ec);
            auto message = event(stream_.got_text() ? Kind::text : Kind::binary);
            message.data = beast::buffers_to_string(buffer_.data());
            buffer_.consume(buffer_.size());
            report(std::move(message));
            read();
        });
    }

    void onReadFailed(beast::error_code ec) {
        if (phase_ == Phase::closing) return;  // the close handler ends it
        if (serverClose_) {
            auto closed = event(Kind::disconnected);
            closed.code = static_cast<std::uint16_t>(serverClose_->code);
            closed.reason = std::string(serverClose_->reason.data(), serverClose_->reason.size());
            return finish(std::move(closed));
        }
        if (ec == asio::error::eof || ec == ssl::error::stream_truncated || ec == asio::error::connection_reset ||
            ec == asio::error::broken_pipe) {
            return finish(event(Kind::peerClosed));
        }
        if (ec == beast::error::timeout) {
            return finish(errorEvent("the server has not answered for " + foundation::describe(keepAliveSeconds_) + " s"));
        }
        fail(ec);
    }

    void writeNext() {
        writing_ = true;
        sending_ = std::move(outbox_.front());
        outbox_.pop_front();
        queuedBytes_ -= sending_.payload.size();
        stream_.text(sending_.text);
        stream_.async_write(asio::buffer(sending_.payload), [this](beast::error_code ec, std::size_t) {
            writing_ = false;
            sending_ = {};
            if (ec || phase_ != Phase::open) {
                // The read reports what ended the connection.
                dropQueue();
                return;
            }
            if (!outbox_.empty()) writeNext();
        });
    }

    // The server takes less than is sent. The oldest text messages go first; if the binary ones
    // alone are still too many, the connection is given up.
    void makeRoom() {
        for (auto it = outbox_.begin(); it != outbox_.end() && backlog() > WebSocket::sendQueueLimit;) {
            if (!it->text) {
                ++it;
                continue;
            }
            queuedBytes_ -= it->payload.size();
            it = outbox_.erase(it);
        }
        if (backlog() <= WebSocket::sendQueueLimit) return;
        report(errorEvent("the server does not take what is sent: more than " +
                          std::to_string(WebSocket::sendQueueLimit) + " bytes wait to be sent"));
        close(websocket::close_code::policy_error);
    }

    // Sends a close frame once the frame under way is out; without an answer within a few
    // seconds the connection is cut.
    void close(std::uint16_t code) {
        phase_ = Phase::closing;
        dropQueue();
        closeDeadline_.expires_after(kCloseSeconds);
        closeDeadline_.async_wait([this](beast::error_code ec) {
            if (!ec) closeSocket();
        });
        stream_.async_close(websocket::close_reason(code), [this](beast::error_code) {
            closeDeadline_.cancel();
            finish(event(Kind::cancelled));
        });
    }

    // Bytes waiting behind the next message to go. That one may be of any size (the echo of a long
    // command): a single message larger than the bound is no sign of a server that stopped reading.
    std::size_t backlog() const { return outbox_.empty() ? 0 : queuedBytes_ - outbox_.front().payload.size(); }

    void dropQueue() {
        outbox_.clear();
        queuedBytes_ = 0;
    }

    void fail(beast::error_code ec) {
        finish(errorEvent(ec.message()));
    }

    void finish(WebSocketEvent last) {
        if (phase_ == Phase::finished) return;
        phase_ = Phase::finished;
        dropQueue();
        closeSocket();
        report(std::move(last));
    }

    // Nothing follows the final event: a client that gave up reports nothing of what its
    // connection still does.
    void report(WebSocketEvent happened) {
        if (ended_) return;
        ended_ = isFinal(happened.kind);
        emit_(std::move(happened));
    }

    void closeSocket() {
        beast::error_code ignored;
        beast::get_lowest_layer(stream_).socket().close(ignored);
    }

    static constexpr std::chrono::seconds kCloseSeconds{5};

    WebSocketUrl url_;
    asio::io_context ioContext_{1};
    // The thread waits for work until the client stops the context.
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning_ = asio::make_work_guard(ioContext_);
    ssl::context context_;
    double timeoutSeconds_;
    std::shared_ptr<LookupMailbox> mailbox_ = std::make_shared<LookupMailbox>();
    std::vector<tcp::endpoint> endpoints_;
    double keepAliveSeconds_;
    websocket::stream<TlsStream> stream_{ioContext_, context_};
    asio::steady_timer closeDeadline_{ioContext_};
    beast::flat_buffer buffer_;
    websocket::response_type response_;
    std::optional<websocket::close_reason> serverClose_;
    std::deque<Outgoing> outbox_;
    std::size_t queuedBytes_ = 0;
    Outgoing sending_;
    bool writing_ = false;
    bool ended_ = false;
    Phase phase_ = Phase::idle;
    Emit emit_;
};

void LookupMailbox::answered(const foundation::NameLookupResult& result) {
    std::lock_guard lock(mutex);
    if (Session* alive = session) {
        asio::post(alive->ioContext(), [alive, result] { alive->onResolved(result); });
    }
}

// The main-queue side of a client: what its posted events are handed to. Touched on the main
// queue only; the client empties it when it goes, so that events still queued go nowhere.
struct Delivery {
    WebSocket::EventHandler handler;
};

class BeastWebSocket final : public WebSocket {
public:
    BeastWebSocket(const foundation::URLRequest& request, const ClientSettings& settings)
        : timeoutSeconds_(request.timeoutInterval), delivery_(std::make_shared<Delivery>()) {
        auto url = WebSocketUrl::parse(request.url);
        if (!url) return;
        std::weak_ptr<Delivery> delivery = delivery_;
        session_ = std::make_unique<Session>(std::move(*url), settings, timeoutSeconds_, [delivery](WebSocketEvent event) {
            post(delivery, std::move(event));
        });
    }

    ~BeastWebSocket() override {
        delivery_->handler = nullptr;
        if (timeoutTask_) foundation::RunLoop::main().cancel(timeoutTask_);
        if (!thread_.joinable()) return;
        Session* session = session_.get();
        asio::post(session->ioContext(), [session] {
            session->abandon();
            session->ioContext().stop();
        });
        thread_.join();
    }

    void setEventHandler(EventHandler handler) override { delivery_->handler = std::move(handler); }

    void connect() override {
        if (connectCalled_) return;
        connectCalled_ = true;
        if (!session_) {
            auto refused = event(Kind::error);
            refused.error = "unsupported URL";
            post(delivery_, std::move(refused));
            return;
        }
        Session* session = session_.get();
        const auto now = foundation::RunLoop::main().now();
        asio::post(session->ioContext(), [session, now] { session->start(now); });
        thread_ = std::thread([session] { session->ioContext().run(); });
        const auto due = now + foundation::secondsToNanoseconds(timeoutSeconds_);
        timeoutTask_ = foundation::RunLoop::main().schedule(due, [this] {
            timeoutTask_ = 0;
            onSession([](Session& s) { s.timeOut(); });
        });
    }

    void disconnect(std::uint16_t closeCode) override {
        if (!connectCalled_) {
            connectCalled_ = true;
            post(delivery_, event(Kind::cancelled));
            return;
        }
        onSession([closeCode](Session& s) { s.disconnect(closeCode); });
    }

    void write(std::string text) override {
        onSession([text = std::move(text)](Session& s) mutable { s.write(std::move(text), true); });
    }

    void writeData(std::string bytes) override {
        onSession([bytes = std::move(bytes)](Session& s) mutable { s.write(std::move(bytes), false); });
    }

private:
    static void post(const std::weak_ptr<Delivery>& delivery, WebSocketEvent event) {
        foundation::DispatchQueue::main().async([delivery, event = std::move(event)] {
            const auto target = delivery.lock();
            if (!target || !target->handler) return;
            // A handler may drop the client, and with it this delivery.
            const auto handler = target->handler;
            handler(event);
        });
        countPostedEvent();
    }

    template <typename Work>
    void onSession(Work work) {
        if (!thread_.joinable()) return;
        Session* session = session_.get();
        asio::post(session->ioContext(), [session, work = std::move(work)]() mutable { work(*session); });
    }

    double timeoutSeconds_;
    std::shared_ptr<Delivery> delivery_;
    std::unique_ptr<Session> session_;
    std::thread thread_;
    bool connectCalled_ = false;
    foundation::RunLoop::TaskId timeoutTask_ = 0;
};

}  // namespace

std::shared_ptr<WebSocket> makeBeastWebSocket(const foundation::URLRequest& request, ClientSettings settings) {
    return std::make_shared<BeastWebSocket>(request, settings);
}

}  // namespace network
