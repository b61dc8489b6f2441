#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URLRequest.h"
#include "platform/network/WebSocket.h"
#include "platform/network/WebSocketUrl.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WebSocketWait.h"

namespace {
using network::WebSocket;
using network::WebSocketEvent;
using Kind = WebSocketEvent::Kind;
using vantelo::test::LoopbackWebSocketServer;
using vantelo::test::TestCertificateAuthority;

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

TEST_F(WebSocketTest, EachWayOfEndingGivesOneFinalEvent) {
    struct Case {
        const char* name;
        std::function<void(LoopbackWebSocketServer&, WebSocket&)> end;
        Kind expected;
    };
    const std::vector<Case> cases = {
        {"this side closes", [](LoopbackWebSocketServer&, WebSocket& c) { c.disconnect(1000); }, Kind::cancelled},
        {"server sends a close frame", [](LoopbackWebSocketServer& s, WebSocket&) { s.close(4001, "bye"); },
         Kind::disconnected},
        {"server drops the connection", [](LoopbackWebSocketServer& s, WebSocket&) { s.drop(); }, Kind::peerClosed},
        {"server drops it mid-frame", [](LoopbackWebSocketServer& s, WebSocket&) { s.drop(true); }, Kind::peerClosed},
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
            EXPECT_EQ(events.back().code, 4001);
            EXPECT_EQ(events.back().reason, "bye");
        }
        if (c.expected == Kind::cancelled) {
            ASSERT_TRUE(server.waitForCloseCodes(1));
            EXPECT_EQ(server.closeCodes(), std::vector<std::uint16_t>{1000});
        }
        // Nothing follows the final event, also not a later close.
        client->disconnect(1000);
        client->write("late");
        env.drain();
        EXPECT_EQ(events.size(), 2u);
        client.reset();
    }
}

TEST_F(WebSocketTest, RefusesCertificatesThatTheTrustStoreOrTheNameDoNotVouchFor) {
    TestCertificateAuthority stranger("Someone Else");
    struct Case {
        const char* name;
        vantelo::test::TestIdentity identity;
    };
    const std::vector<Case> cases = {
        {"self-signed", TestCertificateAuthority::selfSignedServerCertificate({"localhost"})},
        {"signed by an authority nobody trusts", stranger.issueServerCertificate({"localhost"})},
        {"issued for another name", authority.issueServerCertificate({"other.test"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        LoopbackWebSocketServer server(c.identity);
        open(server.url());
        ASSERT_TRUE(received(Kind::error));
        EXPECT_EQ(kinds(), std::vector<Kind>{Kind::error});
        EXPECT_NE(events.front().error.find("certificate verify failed"), std::string::npos) << events.front().error;
        EXPECT_TRUE(server.targets().empty());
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
    ASSERT_TRUE(WebSocket::waitForEventsPosted(seen + 1, 10));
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
