#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URLRequest.h"
#include "platform/network/WebSocket.h"
#include "platform/network/WebSocketUrl.h"
#include "tests/support/HeldNameLookup.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/Patience.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WebSocketWait.h"

namespace {
using network::WebSocket;
using network::WebSocketEvent;
using Kind = WebSocketEvent::Kind;
using vantelo::test::LoopbackWebSocketServer;
using vantelo::test::TestCertificateAuthority;

// The socket of this process whose peer is `port` on loopback: the client's end of a connection
// to a loopback server (the server's own end has that port as its local one).
int clientSocketTo(int port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        int peerPort = 0;
        if (peer.ss_family == AF_INET) peerPort = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
        if (peer.ss_family == AF_INET6) peerPort = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
        if (peerPort == port) return fd;
    }
    return -1;
}

// The third number of a "min default max" line in /proc/sys/net/ipv4.
std::size_t largestTcpBuffer(const char* name) {
    std::ifstream file(std::string("/proc/sys/net/ipv4/") + name);
    std::size_t low = 0;
    std::size_t usual = 0;
    std::size_t largest = 0;
    return file >> low >> usual >> largest ? largest : std::size_t{8} << 20;
}

// A server whose connections take little before they hold the client up.
constexpr int kSmallReceiveBuffer = 64 * 1024;

// Messages of a megabyte enough to fill what the kernels hold between a client and a server that
// no longer reads (the client's largest send buffer and the server's receive buffer, which the
// kernel doubles), the next message to go, and then the client's own queue twice over.
std::size_t megabytesPastEveryBuffer() {
    const std::size_t kernel = largestTcpBuffer("tcp_wmem") + 4 * kSmallReceiveBuffer;
    return (kernel + 2 * WebSocket::sendQueueLimit) / 1'000'000 + 4;
}

class WebSocketTest : public ::testing::Test {
protected:
    WebSocketTest() { WebSocket::setAdditionalTrustAnchors(authority.certificatePem()); }
    ~WebSocketTest() override {
        client.reset();
        WebSocket::setAdditionalTrustAnchors({});
    }

    std::shared_ptr<WebSocket> open(const std::string& url, double timeout = 5) {
        foundation::URLRequest request(url);
        request.timeoutInterval = timeout;
        client = WebSocket::make(request);
        client->setEventHandler([this](const WebSocketEvent& event) { events.push_back(event); });
        client->connect();
        return client;
    }

    template <typename Ready>
    bool runUntil(Ready ready) {
        return vantelo::test::drainUntil(env, ready);
    }

    bool received(Kind kind) {
        return runUntil([&] {
            for (const auto& event : events) {
                if (event.kind == kind) return true;
            }
            return false;
        });
    }

    std::vector<Kind> kinds() const {
        std::vector<Kind> result;
        for (const auto& event : events) result.push_back(event.kind);
        return result;
    }

    // The server reads the message under way and then nothing more.
    void stopReading(LoopbackWebSocketServer& server) {
        const auto read = server.messages().size();
        server.pauseReading(true);
        client->write("the last one read");
        ASSERT_TRUE(server.waitForMessages(read + 1));
    }

    vantelo::test::TestEnvironment env;
    TestCertificateAuthority authority;
    std::vector<WebSocketEvent> events;
    std::shared_ptr<WebSocket> client;
};

TEST_F(WebSocketTest, ExchangesTextAndBinaryFramesAndReportsOnTheMainQueueOnly) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    open(server.url() + "?type=phone&connId=12%2634");
    EXPECT_TRUE(events.empty()) << "nothing is reported inside connect()";
    ASSERT_TRUE(received(Kind::connected));
    EXPECT_EQ(events.front().headers.at("Upgrade"), "websocket");
    ASSERT_TRUE(server.waitForUpgrades(1));
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/?type=phone&connId=12%2634"});

    client->write("hello");
    client->writeData(std::string("\0\xff", 2));
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_EQ(server.messages(), (std::vector<LoopbackWebSocketServer::Message>{
                                     {true, "hello"}, {false, std::string("\0\xff", 2)}}));

    server.sendText("hold=true");
    server.sendBinary("xyz");
    ASSERT_TRUE(runUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::connected, Kind::text, Kind::binary}));
    EXPECT_EQ(events[1].data, "hold=true");
    EXPECT_EQ(events[2].data, "xyz");
}

TEST_F(WebSocketTest, AnswersPingsItself) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    open(server.url());
    ASSERT_TRUE(received(Kind::connected));
    server.ping("p1");
    ASSERT_TRUE(server.waitForPongs(1));
    EXPECT_EQ(server.pongs(), std::vector<std::string>{"p1"});
    ASSERT_TRUE(received(Kind::ping));
    EXPECT_EQ(events.back().data, "p1");
}

TEST_F(WebSocketTest, SendsEachMessageAtOnceWithoutWaitingForTheServersAcknowledgement) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    open(server.url());
    ASSERT_TRUE(received(Kind::connected));
    const int socket = clientSocketTo(server.port());
    ASSERT_NE(socket, -1);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(::getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0) << "with Nagle's algorithm a status that follows an echo waits about 40 ms";
}

TEST_F(WebSocketTest, AServerThatStopsReadingLosesTheOldestTextMessagesFirst) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}), kSmallReceiveBuffer);
    open(server.url());
    ASSERT_TRUE(received(Kind::connected));
    stopReading(server);
    const std::size_t sent = megabytesPastEveryBuffer();
    client->writeData("first");
    for (std::size_t i = 0; i < sent; ++i) {
        auto text = std::to_string(i) + ":";
        text.resize(1'000'000, 'x');
        client->write(std::move(text));
    }
    client->writeData("last");
    server.pauseReading(false);
    ASSERT_TRUE(server.waitForMessagesWhere([](const auto& messages) {
        return messages.back() == LoopbackWebSocketServer::Message{false, "last"};
    }));
    const auto messages = server.messages();
    EXPECT_EQ(messages[1], (LoopbackWebSocketServer::Message{false, "first"}));
    std::vector<std::size_t> texts;
    for (std::size_t i = 2; i + 1 < messages.size(); ++i) {
        ASSERT_TRUE(messages[i].text);
        texts.push_back(std::stoul(messages[i].payload));
    }
    EXPECT_LT(texts.size(), sent) << "some text messages were dropped";
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), sent - 1) << "the newest text is kept";
    env.drain();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::connected}) << "the connection stays";
}

TEST_F(WebSocketTest, WhenBinaryMessagesAloneFillTheQueueTheClientGivesUpWithPolicyViolation) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}), kSmallReceiveBuffer);
    open(server.url());
    ASSERT_TRUE(received(Kind::connected));
    stopReading(server);
    const auto read = server.messages().size();
    const std::size_t sent = megabytesPastEveryBuffer();
    for (std::size_t i = 0; i < sent; ++i) client->writeData(std::string(1'000'000, 'b'));
    ASSERT_TRUE(received(Kind::error));
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::connected, Kind::error}));
    EXPECT_NE(events.back().error.find("wait to be sent"), std::string::npos) << events.back().error;
    // The close frame follows the frame under way once the server reads again.
    server.pauseReading(false);
    ASSERT_TRUE(server.waitForCloseCodes(1));
    EXPECT_EQ(server.closeCodes(), std::vector<std::uint16_t>{1008});
    EXPECT_LT(server.messages().size() - read, sent);
    client->write("late");
    env.drain();
    EXPECT_EQ(events.size(), 2u);
}

// A server that reads is no stalled one: a message larger than the queue's bound, written while
// another is under way (the echo of a long command behind the live data), goes out, and so does
// the one after it.
TEST_F(WebSocketTest, AMessageLargerThanTheQueueWaitingBehindAnotherStillGoesOut) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    open(server.url());
    ASSERT_TRUE(received(Kind::connected));
    std::string large(WebSocket::sendQueueLimit + 1, 'e');
    client->write(std::string(64 * 1024, 'l'));
    client->writeData(std::move(large));
    client->writeData("status");
    ASSERT_TRUE(server.waitForMessages(3));
    const auto messages = server.messages();
    EXPECT_EQ(messages[1].payload.size(), WebSocket::sendQueueLimit + 1);
    EXPECT_EQ(messages[2], (LoopbackWebSocketServer::Message{false, "status"}));
    env.drain();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::connected});
}

// The stream's keep-alive runs on the real clock, so the server's pong has to come back within
// half the keep-alive time: six seconds leave three for it on a machine loaded many times over
// (one second, with half a second for the pong, was too little there).
TEST_F(WebSocketTest, KeepAlivePingsFindOutAServerThatFallsSilent) {
    const double usual = WebSocket::setKeepAliveSeconds(6);
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    open(server.url());
    WebSocket::setKeepAliveSeconds(usual);
    ASSERT_TRUE(received(Kind::connected));
    ASSERT_TRUE(server.waitForPings(1)) << "a ping after half the time without a word from the server";
    ASSERT_TRUE(received(Kind::pong)) << "which the server answers";
    stopReading(server);
    ASSERT_TRUE(received(Kind::error));
    EXPECT_EQ(events.back().error, "the server has not answered for 6.0 s");
    const auto seen = kinds();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Kind::error), 1);
}

TEST_F(WebSocketTest, ANameLookupThatNeverAnswersHoldsUpNeitherTheMainQueueNorTheClientsEnd) {
    vantelo::test::HeldNameLookup lookup({{}, "no answer"});

    // The opening's time-out ends an attempt whose lookup hangs.
    open("wss://lab.test:8443", 5);
    ASSERT_TRUE(lookup.waitForLookups(1));
    env.advanceBy(5);
    ASSERT_TRUE(received(Kind::error));
    EXPECT_EQ(events.back().error, "The request timed out.");

    // A client destroyed during its lookup goes at once.
    open("wss://other-lab.test:8443", 5);
    ASSERT_TRUE(lookup.waitForLookups(2));
    client.reset();
    EXPECT_EQ(lookup.returned(), 0) << "the client waited for its name lookup";
    lookup.release();
    env.drain();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::error});
}

// getaddrinfo cannot be stopped: each lookup that never answers keeps a thread for good. Attempts
// at a name whose lookup began within their opening's time-out wait for that lookup's answer
// instead of starting another; a later attempt asks afresh, so that a lookup that never returns
// does not keep its host unreachable for the rest of the run.
TEST_F(WebSocketTest, AttemptsAtANameShareItsLookupWithinTheirTimeOutAndAskAfreshAfterIt) {
    vantelo::test::HeldNameLookup lookup({{"127.0.0.1"}, {}});
    LoopbackWebSocketServer server(authority.issueServerCertificate({"lab.test"}));
    const std::string url = "wss://lab.test:" + std::to_string(server.port());
    open(url, 5);
    ASSERT_TRUE(lookup.waitForLookups(1));
    // A link retrying within the first attempt's time-out waits for the same lookup: its own
    // time-out (which follows its start on its thread) comes, and no second lookup.
    env.advanceBy(4.9);
    EXPECT_TRUE(events.empty());
    open(url, 5);
    env.advanceBy(5);
    ASSERT_TRUE(received(Kind::error));
    EXPECT_EQ(events.back().error, "The request timed out.");
    EXPECT_EQ(lookup.hosts(), std::vector<std::string>{"lab.test"});

    // Another host is looked up on its own meanwhile.
    events.clear();
    open("wss://other-lab.test:" + std::to_string(server.port()), 5);
    ASSERT_TRUE(lookup.waitForLookups(2));

    // The lookup of lab.test began 9.9 s ago, more than an opening may take: asked afresh.
    open(url, 5);
    ASSERT_TRUE(lookup.waitForLookups(3));
    EXPECT_EQ(lookup.hosts(), (std::vector<std::string>{"lab.test", "other-lab.test", "lab.test"}));

    // The answer reaches the attempt that waits for it.
    lookup.release();
    ASSERT_TRUE(received(Kind::connected));
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::connected});

    // A lookup that has answered is not kept: the next attempt asks again.
    client.reset();
    events.clear();
    open(url, 5);
    ASSERT_TRUE(received(Kind::connected));
    EXPECT_EQ(lookup.hosts(), (std::vector<std::string>{"lab.test", "other-lab.test", "lab.test", "lab.test"}));
}

// A server that breaks the protocol is one more way of ending: the client ends with the reason it
// refused the frame (not what became of the connection after its close frame) and closes with
// the code the protocol names for it, which the server receives.
TEST_F(WebSocketTest, EachWayOfEndingGivesOneFinalEvent) {
    using End = std::function<void(LoopbackWebSocketServer&, WebSocket&)>;
    const auto raw = [](std::string frame) -> End {
        return [frame](LoopbackWebSocketServer& s, WebSocket&) { s.sendRaw(frame); };
    };
    const char* const invalidCloseCode = "The WebSocket close frame reason code was invalid";
    struct Case {
        const char* name;
        End end;
        Kind expected;
        const char* error = nullptr;    // the error event's text
        std::uint16_t closeCode = 0;    // the close frame the server gets from the client
        std::uint16_t serverCode = 4001;  // the code of a disconnection, with the reason "bye"
    };
    const std::vector<Case> cases = {
        {"this side closes", [](LoopbackWebSocketServer&, WebSocket& c) { c.disconnect(1000); }, Kind::cancelled, nullptr,
         1000},
        {"server sends a close frame", [](LoopbackWebSocketServer& s, WebSocket&) { s.close(4001, "bye"); },
         Kind::disconnected},
        // Many servers drop the connection right after their close frame, before it is answered.
        {"server sends a close frame and drops the connection",
         [](LoopbackWebSocketServer& s, WebSocket&) { s.closeAndDrop(4001, "bye"); }, Kind::disconnected},
        {"server sends two close frames and drops the connection",
         [](LoopbackWebSocketServer& s, WebSocket&) { s.closeAndDrop(4001, "bye", 2); }, Kind::disconnected},
        {"server drops the connection", [](LoopbackWebSocketServer& s, WebSocket&) { s.drop(); }, Kind::peerClosed},
        {"server drops it mid-frame", [](LoopbackWebSocketServer& s, WebSocket&) { s.drop(true); }, Kind::peerClosed},
        // One frame, still being sent when the client refuses its header: the close frame must
        // not be lost meanwhile.
        {"a message one byte past the limit",
         [](LoopbackWebSocketServer& s, WebSocket&) { s.sendBinary(std::string(WebSocket::largestMessageReceived + 1, 'x')); },
         Kind::error, "The WebSocket message exceeded the locally configured limit", 1009},
        {"a text that is not UTF-8", raw(std::string("\x81\x02\xc3\x28", 4)), Kind::error,
         "The WebSocket frame payload was not valid utf8", 1007},
        {"RSV1 without an extension that gives it a meaning", raw("\xc1\x01x"), Kind::error,
         "The WebSocket frame contained illegal reserved bits", 1002},
        {"close code 1005, which no frame may carry", raw(std::string("\x88\x02\x03\xed", 4)), Kind::error,
         invalidCloseCode, 1002},
        {"close code 2999, reserved", raw(std::string("\x88\x02\x0b\xb7", 4)), Kind::error, invalidCloseCode, 1002},
        {"close code 999, below the range", raw(std::string("\x88\x02\x03\xe7", 4)), Kind::error, invalidCloseCode,
         1002},
        {"close code 5000, above the range", raw(std::string("\x88\x02\x13\x88", 4)), Kind::error, invalidCloseCode,
         1002},
        {"close code 65535", raw(std::string("\x88\x05\xff\xff" "bye", 7)), Kind::error, invalidCloseCode, 1002},
        // Registered since the protocol was published: taken, and answered as a normal closure.
        {"close code 1014, bad gateway", raw(std::string("\x88\x05\x03\xf6" "bye", 7)), Kind::disconnected, nullptr,
         1000, 1014},
        {"close code 4999, the last private one", raw(std::string("\x88\x05\x13\x87" "bye", 7)), Kind::disconnected,
         nullptr, 4999, 4999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
        open(server.url());
        ASSERT_TRUE(received(Kind::connected));
        c.end(server, *client);
        ASSERT_TRUE(received(c.expected));
        EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::connected, c.expected}));
        if (c.expected == Kind::disconnected) {
            EXPECT_EQ(events.back().code, c.serverCode);
            EXPECT_EQ(events.back().reason, "bye");
        }
        if (c.error) {
            EXPECT_EQ(events.back().error, c.error);
        }
        if (c.closeCode) {
            ASSERT_TRUE(server.waitForCloseCodes(1));
            EXPECT_EQ(server.closeCodes(), std::vector<std::uint16_t>{c.closeCode});
        }
        // Nothing follows the final event, also not a later close.
        client->disconnect(1000);
        client->write("late");
        env.drain();
        EXPECT_EQ(events.size(), 2u);
        client.reset();
    }
}

TEST_F(WebSocketTest, RefusesCertificatesThatTheTrustStoreOrTheNameDoNotVouchForAndSaysWhy) {
    TestCertificateAuthority stranger("Someone Else");
    struct Case {
        const char* name;
        vantelo::test::TestIdentity identity;
        std::string url;
        const char* reason;  // OpenSSL's verification result
    };
    const auto onLoopback = [](const std::string& host) { return "wss://" + host + ":"; };
    const std::vector<Case> cases = {
        {"self-signed", TestCertificateAuthority::selfSignedServerCertificate({"localhost"}), onLoopback("localhost"),
         "self-signed certificate"},
        {"signed by an authority nobody trusts", stranger.issueServerCertificate({"localhost"}), onLoopback("localhost"),
         "unable to get local issuer certificate"},
        {"issued for another name", authority.issueServerCertificate({"other.test"}), onLoopback("localhost"),
         "hostname mismatch"},
        {"issued for another address", authority.issueServerCertificate({"localhost"}, {"127.0.0.2"}),
         onLoopback("127.0.0.1"), "IP address mismatch"},
        {"expired", authority.issueExpiredServerCertificate({"localhost"}), onLoopback("localhost"),
         "certificate has expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        LoopbackWebSocketServer server(c.identity);
        open(c.url + std::to_string(server.port()));
        ASSERT_TRUE(received(Kind::error));
        EXPECT_EQ(kinds(), std::vector<Kind>{Kind::error});
        EXPECT_NE(events.front().error.find("certificate verify failed"), std::string::npos) << events.front().error;
        EXPECT_TRUE(events.front().error.ends_with(std::string(": ") + c.reason)) << events.front().error;
        EXPECT_TRUE(server.targets().empty());
        client.reset();
    }
}

// A lab's own authority is trusted through OpenSSL's variables for the system's store: a file of
// certificates, or a folder of them under their hashed names.
TEST_F(WebSocketTest, TrustsAnAuthorityNamedByTheTrustStoreVariables) {
    WebSocket::setAdditionalTrustAnchors({});
    const auto folder = env.directory() / "authorities";
    std::filesystem::create_directories(folder);
    const auto file = folder / authority.hashedFileName();
    std::ofstream(file) << authority.certificatePem();
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));

    open(server.url());
    ASSERT_TRUE(received(Kind::error)) << "not trusted without the variables";
    client.reset();
    for (const auto& [variable, value] : {std::pair{"SSL_CERT_FILE", file.string()}, std::pair{"SSL_CERT_DIR", folder.string()}}) {
        SCOPED_TRACE(variable);
        events.clear();
        vantelo::test::ScopedEnvironmentVariable trusted(variable, value);
        open(server.url());
        ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
        EXPECT_EQ(kinds(), std::vector<Kind>{Kind::connected}) << (events.front().kind == Kind::error ? events.front().error : "");
        client.reset();
    }
}

TEST_F(WebSocketTest, AnOpeningThatHangsFailsAfterTheTimeOutOfTheMainRunLoop) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    server.hangHandshakes(true);
    open(server.url(), 5);
    ASSERT_TRUE(server.waitForAccepted(1));
    env.advanceBy(4.9);
    EXPECT_TRUE(events.empty());
    env.advanceBy(0.1);
    ASSERT_TRUE(received(Kind::error));
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::error});
    EXPECT_EQ(events.front().error, "The request timed out.");
}

TEST_F(WebSocketTest, AbandoningAnOpeningIsACancellation) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    server.hangHandshakes(true);
    open(server.url());
    ASSERT_TRUE(server.waitForAccepted(1));
    client->disconnect(1000);
    ASSERT_TRUE(received(Kind::cancelled));
    env.advanceBy(10);
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::cancelled}) << "the time-out has nothing left to end";
}

TEST_F(WebSocketTest, AnAddressThatIsNoSecureWebSocketUrlFailsLater) {
    open("ws://localhost:1");
    EXPECT_TRUE(events.empty());
    env.drain();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::error});
}

TEST_F(WebSocketTest, EventsOfADestroyedClientAreDropped) {
    LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    const auto seen = WebSocket::eventsPosted();
    open(server.url());
    ASSERT_TRUE(WebSocket::waitForEventsPosted(seen + 1, vantelo::test::kPatienceSeconds));
    client.reset();
    env.drain();
    EXPECT_TRUE(events.empty());
}

TEST(WebSocketUrlTest, TakesOnlySecureUrlsThatNeedNoEscaping) {
    struct Case {
        const char* text;
        std::optional<std::string> target;
        std::string hostHeader;
    };
    const std::vector<Case> cases = {
        {"wss://connect.example", "/", "connect.example"},
        {"WSS://h:8443?type=phone&connId=1%202", "/?type=phone&connId=1%202", "h:8443"},
        {"wss://[::1]:9000/p#frag", "/p", "[::1]:9000"},
        {"wss://127.0.0.1:443/", "/", "127.0.0.1"},
        {"ws://h", std::nullopt, ""},
        {"https://h", std::nullopt, ""},
        {"wss://", std::nullopt, ""},
        {"wss://h/a b", std::nullopt, ""},
        {"wss://h/?connId=1 2", std::nullopt, ""},
        {"wss://h/%zz", std::nullopt, ""},
        {"wss://h/%4", std::nullopt, ""},
        {"wss://h/\xc3\xa9", std::nullopt, ""},
        {"wss://h/\x01", std::nullopt, ""},
        {"wss://h:0", std::nullopt, ""},
        {"wss://h:65536", std::nullopt, ""},
        {"wss://h:", std::nullopt, ""},
        {"wss://user@h", std::nullopt, ""},
        {"wss://[zz]:1", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = network::WebSocketUrl::parse(c.text);
        ASSERT_EQ(url.has_value(), c.target.has_value());
        if (!url) continue;
        EXPECT_EQ(url->target, *c.target);
        EXPECT_EQ(url->hostHeader(), c.hostHeader);
    }
}

}  // namespace
