#include "platform/network/BeastWebSocket.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <thread>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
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

WebSocketEvent event(Kind kind) {
    WebSocketEvent result;
    result.kind = kind;
    return result;
}

// Everything here runs on the client's own thread, apart from the constructor and destructor
// (main thread, while that thread does not run). Completion handlers hold a raw pointer: the
// client joins the thread before it destroys the session, and the handlers still queued then are
// destroyed with the I/O context without running.
class Session {
public:
    using Emit = std::function<void(WebSocketEvent)>;

    Session(WebSocketUrl url, const std::string& trustAnchorsPem, Emit emit)
        : url_(std::move(url)), context_(makeContext(trustAnchorsPem)), emit_(std::move(emit)) {}

    asio::io_context& ioContext() { return ioContext_; }

    void start() {
        if (phase_ != Phase::idle) return;
        phase_ = Phase::opening;
        resolver_.async_resolve(url_.host, url_.port, [this](beast::error_code ec, tcp::resolver::results_type results) {
            if (phase_ != Phase::opening) return;
            if (ec) return fail(ec);
            beast::get_lowest_layer(stream_).async_connect(results, [this](beast::error_code ec, const tcp::endpoint&) {
                onConnected(ec);
            });
        });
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
        phase_ = Phase::closing;
        outbox_.clear();
        stream_.async_close(websocket::close_reason(code), [this](beast::error_code) {
            finish(event(Kind::cancelled));
        });
    }

    void write(std::string payload, bool text) {
        if (phase_ != Phase::open) return;
        outbox_.emplace_back(text, std::move(payload));
        if (!writing_) writeNext();
    }

    // The client is going away: the connection ends now, without a close handshake.
    void abandon() {
        phase_ = Phase::finished;
        closeSocket();
    }

private:
    enum class Phase { idle, opening, open, closing, finished };

    static WebSocketEvent errorEvent(std::string message) {
        auto result = event(Kind::error);
        result.error = std::move(message);
        return result;
    }

    void onConnected(beast::error_code ec) {
        if (phase_ != Phase::opening) return;
        if (ec) return fail(ec);
        auto& tls = stream_.next_layer();
        // The name goes into the handshake (SNI) for virtual hosts; an address may not.
        if (!url_.hostIsAddress) SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str());
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_verify_callback(ssl::host_name_verification(url_.host));
        tls.async_handshake(ssl::stream_base::client, [this](beast::error_code ec) { onTlsReady(ec); });
    }

    void onTlsReady(beast::error_code ec) {
        if (phase_ != Phase::opening) return;
        if (ec) return fail(ec);
        // The opening is bounded by the request's time-out on the main run loop; a close
        // handshake that the server never answers gives up after the same few seconds.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(5);
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        stream_.set_option(timeouts);
        stream_.set_option(websocket::permessage_deflate{});
        stream_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "Vantelo"); }));
        stream_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::close) return;
            auto control = event(kind == websocket::frame_type::ping ? Kind::ping : Kind::pong);
            control.data = std::string(payload);
            emit_(std::move(control));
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
        emit_(std::move(connected));
        read();
    }

    void read() {
        stream_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
            if (phase_ == Phase::finished) return;
            if (ec) return onReadFailed(ec);
            auto message = event(stream_.got_text() ? Kind::text : Kind::binary);
            message.data = beast::buffers_to_string(buffer_.data());
            buffer_.consume(buffer_.size());
            emit_(std::move(message));
            read();
        });
    }

    void onReadFailed(beast::error_code ec) {
        if (phase_ == Phase::closing) return;  // the close handler reports
        if (ec == websocket::error::closed) {
            auto closed = event(Kind::disconnected);
            closed.code = static_cast<std::uint16_t>(stream_.reason().code);
            const auto& reason = stream_.reason().reason;
            closed.reason = std::string(reason.data(), reason.size());
            return finish(std::move(closed));
        }
        if (ec == asio::error::eof || ec == ssl::error::stream_truncated || ec == asio::error::connection_reset ||
            ec == asio::error::broken_pipe) {
            return finish(event(Kind::peerClosed));
        }
        fail(ec);
    }

    void writeNext() {
        writing_ = true;
        stream_.text(outbox_.front().first);
        stream_.async_write(asio::buffer(outbox_.front().second), [this](beast::error_code ec, std::size_t) {
            writing_ = false;
            if (ec || phase_ != Phase::open) {
                // The read reports what ended the connection.
                outbox_.clear();
                return;
            }
            outbox_.pop_front();
            if (!outbox_.empty()) writeNext();
        });
    }

    void fail(beast::error_code ec) {
        finish(errorEvent(ec.message()));
    }

    void finish(WebSocketEvent last) {
        if (phase_ == Phase::finished) return;
        phase_ = Phase::finished;
        outbox_.clear();
        closeSocket();
        emit_(std::move(last));
    }

    void closeSocket() {
        resolver_.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(stream_).socket().close(ignored);
    }

    WebSocketUrl url_;
    asio::io_context ioContext_{1};
    // The thread waits for work until the client stops the context.
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning_ = asio::make_work_guard(ioContext_);
    ssl::context context_;
    tcp::resolver resolver_{ioContext_};
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> stream_{ioContext_, context_};
    beast::flat_buffer buffer_;
    websocket::response_type response_;
    std::deque<std::pair<bool, std::string>> outbox_;
    bool writing_ = false;
    Phase phase_ = Phase::idle;
    Emit emit_;
};

// The main-queue side of a client: what its posted events are handed to. Touched on the main
// queue only; the client empties it when it goes, so that events still queued go nowhere.
struct Delivery {
    WebSocket::EventHandler handler;
};

class BeastWebSocket final : public WebSocket {
public:
    BeastWebSocket(const foundation::URLRequest& request, std::string trustAnchorsPem)
        : timeoutSeconds_(request.timeoutInterval), delivery_(std::make_shared<Delivery>()) {
        auto url = WebSocketUrl::parse(request.url);
        if (!url) return;
        std::weak_ptr<Delivery> delivery = delivery_;
        session_ = std::make_unique<Session>(std::move(*url), trustAnchorsPem, [delivery](WebSocketEvent event) {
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
        asio::post(session->ioContext(), [session] { session->start(); });
        thread_ = std::thread([session] { session->ioContext().run(); });
        const auto due = foundation::RunLoop::main().now() + foundation::secondsToNanoseconds(timeoutSeconds_);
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

std::shared_ptr<WebSocket> makeBeastWebSocket(const foundation::URLRequest& request, std::string trustAnchorsPem) {
    return std::make_shared<BeastWebSocket>(request, std::move(trustAnchorsPem));
}

}  // namespace network
