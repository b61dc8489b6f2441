/*
 * Tests for VanteloConnectService, the phone's side of the remote-control link.
 * RemoteControlSessionTest runs it against a secure WebSocket server on loopback in virtual time,
 * with recording implementations of the cover, lux meter and series logger. These tests check the
 * connect request, the status message, every command's replies and what happens when the link
 * drops or is closed. UploadFailureTest adds an HTTP database that misbehaves, to check that
 * upload failures are reported. RemoteControlLinkTest swaps the WebSocket factory for
 * FakeWebSocket clients whose events the test emits, to check the state table, the growing retry
 * delays, and that events or replies from clients that are no longer current are ignored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/WebSocket.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/devmode/RemoteControlServer.h"
#include "tests/support/HeldNameLookup.h"
#include "tests/support/HostileHttpServer.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WebSocketWait.h"
#include "vantelo/app/AppDelegate.h"
#include "vantelo/devmode/VanteloConnectService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using network::WebSocket;
using network::WebSocketEvent;
using Kind = WebSocketEvent::Kind;
using State = VanteloConnectState;
using test::LoopbackWebSocketServer;
using Message = LoopbackWebSocketServer::Message;
using test::isStatus;
using test::statusJson;

// Failure replies end with this mark; the tables build their expected texts from it.
const std::string kCross = "\u274c";

// shown stays nullopt until the service calls one of the two methods, so a check can tell "never
// told" apart from "hidden".
struct RecordingCover : DeveloperModeDelegate {
    void showBlackoutView() override { shown = true; }
    void hideBlackoutView() override { shown = false; }
    std::optional<bool> shown;
};

// Each call is recorded with its argument, so a bare "HIOKI" command can be shown to pass nullopt
// rather than a flag.
struct RecordingLuxMeter : ReferenceLuxMeter {
    void toggle(std::optional<bool> on) override { toggles.push_back(on); }
    std::vector<std::optional<bool>> toggles;
};

// startLogging keeps the completion instead of calling it, so a test can end a run later and check
// the reply sent then. entries set to nullopt stands for "no series", and each clear resets it and
// is counted.
struct RecordingSeriesLogger : MeasurementSeriesLogger {
    void startLogging(std::optional<std::string> note, std::function<void(bool)> done) override {
        notes.push_back(note);
        completion = std::move(done);
    }
    std::optional<std::size_t> seriesEntryCount() const override { return entries; }
    std::string seriesDateCreated() const override { return "2024-05-01"; }
    std::string seriesTimeCreated() const override { return "14:03:22"; }
    void setSeriesSetup(std::string value) override { setup = std::move(value); }
    nlohmann::ordered_json seriesDictionary() const override { return {{"entries", *entries}}; }
    void clearSeries() override {
        ++clears;
        entries.reset();
    }
    std::uint64_t seriesRevision() const override { return 0; }
    // Always clears and reports success, and seriesRevision always returns 0, so any upload that
    // succeeds clears the series here.
    bool clearSeriesUnchangedSince(std::uint64_t) override {
        clearSeries();
        return true;
    }
    std::vector<std::optional<std::string>> notes;
    std::function<void(bool)> completion;
    std::optional<std::size_t> entries;
    std::optional<std::string> setup;
    int clears = 0;
};

// An HTTP response with only the status code set, to feed handleUploadResponse directly without a
// database.
foundation::HTTPURLResponse response(int status) {
    foundation::HTTPURLResponse answer;
    answer.statusCode = status;
    return answer;
}

// ------------------------------------------------------------------------------------------------
// The whole session against a secure WebSocket server on loopback, in virtual time.

class RemoteControlSessionTest : public ::testing::Test {
protected:
    // The test authority's certificate must be trusted before the service opens any link, or the
    // loopback server's certificate fails verification. A battery level of 0.35 appears as 35 in
    // every expected status, and the observer counts each connectStateChanged post.
    RemoteControlSessionTest() {
        WebSocket::setAdditionalTrustAnchors(authority.certificatePem());
        service = std::make_shared<VanteloConnectService>(server.url());
        service->developerModeDelegate = cover;
        ui::Device::current().setBatteryLevel(0.35f);
        stateChanges = foundation::NotificationCenter::defaultCenter().addObserver(
            NotificationName::connectStateChanged, [this](const foundation::Notification&) { ++posted; });
    }
    // The service is released first, while the trust anchors are still set. The server and env are
    // members, destroyed only after this body runs, so they outlive the link.
    ~RemoteControlSessionTest() override {
        service.reset();
        WebSocket::setAdditionalTrustAnchors({});
    }

    template <typename Ready>
    bool runUntil(Ready ready) {
        return test::drainUntil(env, ready);
    }

    // confirmConnectId moves the state to CONNECTING at once; the connection is accepted only
    // later, on the main queue. The single message awaited is the status sent on acceptance, so
    // later message indexes start at 1.
    void connectWith(const std::string& id) {
        service->confirmConnectId(id);
        ASSERT_EQ(service->connectionState(), State::CONNECTING);
        ASSERT_TRUE(runUntil([&] { return service->connectionState() == State::CONNECTED; }));
        ASSERT_TRUE(server.waitForMessages(1)) << "the status of an accepted connection";
    }

    // The vector returned is the echo, then `replies` replies, then the closing status, all
    // binary.
    std::vector<Message> command(const std::string& text, std::size_t replies) {
        return test::sendCommand(env, server, text, replies);
    }

    test::TestEnvironment env;
    test::TestCertificateAuthority authority;
    // Declared after authority, because the server's certificate is issued by it.
    LoopbackWebSocketServer server{authority.issueServerCertificate({"localhost"})};
    std::shared_ptr<RecordingCover> cover = std::make_shared<RecordingCover>();
    std::shared_ptr<VanteloConnectService> service;
    // Keeps the observer registration made in the constructor for the fixture's lifetime.
    foundation::Observation stateChanges;
    int posted = 0;
};

// The pasted ID contains &, =, # and a space; each must be percent-encoded, or it would add its
// own query parameter or cut the URL short.
TEST_F(RemoteControlSessionTest, ConnectsWithTheIdPercentEncodedAndStoresItOnceAccepted) {
    const std::string pasted = "12&deviceId=X#y z";
    service->confirmConnectId(pasted);
    // Checked right after confirmConnectId, before the main queue runs: the ID is stored only once
    // the server has accepted the connection.
    EXPECT_FALSE(foundation::UserDefaults::standard().string(SettingsKey::lastConnectId)) << "stored before acceptance";
    ASSERT_TRUE(runUntil([&] { return service->connectionState() == State::CONNECTED; }));
    ASSERT_TRUE(server.waitForUpgrades(1));
    EXPECT_EQ(server.targets().front(), "/?type=phone&connId=12%26deviceId%3DX%23y%20z&deviceId=" +
                                            DeviceService::identifierForVendor());
    EXPECT_EQ(foundation::UserDefaults::standard().string(SettingsKey::lastConnectId), pasted);
    // One post per state change: CONNECTING when confirmed, CONNECTED when accepted.
    EXPECT_EQ(posted, 2) << "CONNECTING, then CONNECTED";
    EXPECT_TRUE(env.logged("CONNECT | state is now CONNECTED"));

    ASSERT_TRUE(server.waitForMessages(1));
    const auto first = server.messages().front();
    EXPECT_FALSE(first.text);
    EXPECT_EQ(nlohmann::json::parse(first.payload), statusJson(DeviceService::deviceName(), 35, false, false));
}

TEST_F(RemoteControlSessionTest, SendsTheStatusEverySixtySecondsWhileConnected) {
    // The engine's live data comes in text messages meanwhile; statuses are binary.
    const auto statuses = [&] {
        std::size_t count = 0;
        for (const auto& message : server.messages()) count += isStatus(message) ? 1 : 0;
        return count;
    };
    connectWith("42");
    // 0.1 s short of the minute since acceptance, so the timer's status has not been sent yet.
    env.advanceBy(59.9);
    // An echo marks what the device had sent until now: nothing but the first status.
    const auto sent = command("heartbeat", 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Message{false, "heartbeat received"}));
    // The acceptance status plus the one that closes the command; the periodic one would be a
    // third.
    EXPECT_EQ(statuses(), 2u) << "the first and the command's";
    // This reaches a full minute after acceptance, so the timer sends the third status.
    env.advanceBy(0.1);
    EXPECT_TRUE(server.waitForMessagesWhere([&](const std::vector<Message>& messages) {
        return std::count_if(messages.begin(), messages.end(), isStatus) == 3;
    }));
}

// The rows run in order on one connection and share state. Each check sees the results of earlier
// rows: DIFFUSER=paper keeps ACCESSORY from the row before, and "hold=yes" turns hold off with no
// error reply, unlike a bare "hold".
TEST_F(RemoteControlSessionTest, AnswersEveryCommandAsTheProtocolSays) {
    Core& core = Core::shared();
    core.lux = 800;
    auto meter = std::make_shared<RecordingLuxMeter>();
    auto logger = std::make_shared<RecordingSeriesLogger>();
    service->luxMeter = meter;
    service->seriesLogger = logger;
    connectWith("7");
    // Appended after the error text when a SCREEN or DIFFUSER argument is not one of the choices.
    const std::string screenChoices = "\nChoose from: on, off, off-enforced or {0-100}";
    const std::string diffuserChoices = "\nChoose from: PAP_80, ACCESSORY";

    struct Row {
        std::string text;
        std::vector<std::string> replies;
        std::function<void()> check;
    };
    // storedFactor keeps the factor from the first successful calibration, so the failing rows
    // after it can be checked to leave the stored value alone.
    const auto factor = [&] { return foundation::UserDefaults::standard().doubleValue(SettingsKey::userCalibrationFactor); };
    double storedFactor = 0;
    const std::vector<Row> rows = {
        {"hold", {}, [&] { EXPECT_TRUE(core.onHold); }},
        {"HOLD=false", {}, [&] { EXPECT_FALSE(core.onHold); }},
        {"Hold=TRUE", {}, [&] { EXPECT_TRUE(core.onHold); }},
        {"hold=yes", {}, [&] { EXPECT_FALSE(core.onHold); }},
        {"FPS=5=7", {}, [&] { EXPECT_EQ(core.customUpdateEveryNTicks, 5); }},
        {"FPS=25", {}, [&] { EXPECT_EQ(core.customUpdateEveryNTicks, 1); }},
        {"FPS=0", {"Invalid range: 0 " + kCross}, [&] { EXPECT_EQ(core.customUpdateEveryNTicks, 1); }},
        {"FPS=26", {"Invalid range: 26 " + kCross}, {}},
        {"FPS", {"Invalid fps: nil " + kCross}, {}},
        {"FPS=", {"Invalid fps:  " + kCross}, {}},
        {"FPS= 5", {"Invalid fps:  5 " + kCross}, {}},
        {"FPS=5.0", {"Invalid fps: 5.0 " + kCross}, {}},
        {"FPS=9223372036854775808", {"Invalid fps: 9223372036854775808 " + kCross}, {}},
        {"FPS=+5", {}, [&] { EXPECT_EQ(core.customUpdateEveryNTicks, 5); }},
        {"DIFFUSER=accessory", {}, [&] { EXPECT_EQ(core.diffuser(), Diffuser::ACCESSORY); }},
        {"DIFFUSER=paper", {"paper is invalid " + kCross + diffuserChoices}, [&] {
             EXPECT_EQ(core.diffuser(), Diffuser::ACCESSORY);
         }},
        {"DIFFUSER", {"nil is invalid " + kCross + diffuserChoices}, {}},
        {"diffuser=Pap_80", {}, [&] { EXPECT_EQ(core.diffuser(), Diffuser::PAP_80); }},
        {"SCREEN=50", {}, [&] {
             EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 0.5);
             EXPECT_EQ(cover->shown, false);
             EXPECT_FALSE(service->screenOffState);
         }},
        {"SCREEN=0", {}, [&] {
             EXPECT_EQ(ui::Screen::main().brightness(), 0);
             EXPECT_EQ(cover->shown, true);
             EXPECT_TRUE(service->screenOffState);
         }},
        {"SCREEN=off-enforced", {}, [&] { EXPECT_TRUE(service->enforcedOff); }},
        {"SCREEN=ON", {"ON is invalid " + kCross + screenChoices}, [&] { EXPECT_FALSE(service->enforcedOff); }},
        {"SCREEN=on", {}, [&] { EXPECT_FLOAT_EQ(static_cast<float>(ui::Screen::main().brightness()), 0.2f); }},
        {"SCREEN=150", {}, [&] { EXPECT_EQ(ui::Screen::main().brightness(), 1); }},
        {"SCREEN=off", {}, [&] { EXPECT_EQ(cover->shown, true); }},
        {"SCREEN=nan", {}, [&] {
             EXPECT_EQ(ui::Screen::main().brightness(), 1);
             EXPECT_EQ(cover->shown, false);
         }},
        {"SCREEN=1e999", {}, [&] { EXPECT_EQ(ui::Screen::main().brightness(), 1); }},
        {"SCREEN", {"nil is invalid " + kCross + screenChoices}, {}},
        {"CALIBRATE=1000", {"Calibration successful \u2705 | Factor: 1.25"}, [&] {
             EXPECT_DOUBLE_EQ(factor(), 1.25);
             storedFactor = factor();
         }},
        {"CALIBRATE=0", {"Calibration failed " + kCross + " | Factor: 1.25"}, {}},
        {"CALIBRATE=inf", {"Calibration failed " + kCross + " | Factor: 1.25"}, [&] { EXPECT_EQ(factor(), storedFactor); }},
        {"CALIBRATE=-Infinity", {"Calibration failed " + kCross + " | Factor: 1.25"}, {}},
        {"CALIBRATE=NaN", {"Calibration failed " + kCross + " | Factor: 1.25"}, [&] { EXPECT_EQ(factor(), storedFactor); }},
        {"CALIBRATE=1e308", {"Calibration failed " + kCross + " | Factor: 1.25"}, [&] { EXPECT_EQ(factor(), storedFactor); }},
        {"CALIBRATE= 500", {"Invalid reference:  500 " + kCross}, {}},
        {"CALIBRATE=500 ", {"Invalid reference: 500  " + kCross}, {}},
        {"CALIBRATE=5,0", {"Invalid reference: 5,0 " + kCross}, {}},
        {"CALIBRATE=abc", {"Invalid reference: abc " + kCross}, {}},
        {"CALIBRATE", {"Invalid reference: nil " + kCross}, {}},
        {"calibrate=1280", {"Calibration successful \u2705 | Factor: 2.0"}, {}},
        {"CALIBRATE=0x1p10", {"Calibration successful \u2705 | Factor: 2.56"}, {}},
        {"IS-READY-TO-LOG", {"RefLux is not 0.0 " + kCross}, [&] { EXPECT_EQ(cover->shown, true); }},
        {"HIOKI=true", {}, [&] { EXPECT_EQ(meter->toggles.back(), true); }},
        {"hioki=FALSE", {}, [&] { EXPECT_EQ(meter->toggles.back(), false); }},
        {"HIOKI", {}, [&] { EXPECT_EQ(meter->toggles.back(), std::nullopt); }},
        {"LOG=Lamp A", {}, [&] { EXPECT_EQ(logger->notes.back(), "Lamp A"); }},
        {"UPLOAD", {"Core Logs are empty \u26a0\ufe0f"}, {}},
        {"CLEAR-LOG", {}, [&] { EXPECT_EQ(logger->clears, 1); }},
        {"CLIENT-CONNECTED", {}, {}},
        {"foo=bar", {"Command 'FOO' unknown \u26a0\ufe0f"}, {}},
        {"stra\u00dfe", {"Command 'STRASSE' unknown \u26a0\ufe0f"}, {}},
        {"=5", {"Command '' unknown \u26a0\ufe0f"}, {}},
    };
    // Each command must bring back its echo ("<text> received"), its replies in order and a status
    // built from the current screen-off and hold values. The row's check then runs on the state
    // the command left behind.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto sent = command(row.text, row.replies.size());
        // Asserted before the replies are indexed, so a missing reply stops this row instead of
        // reading past the vector.
        ASSERT_EQ(sent.size(), row.replies.size() + 2);
        EXPECT_EQ(sent.front(), (Message{false, row.text + " received"}));
        for (std::size_t i = 0; i < row.replies.size(); ++i) EXPECT_EQ(sent[i + 1], (Message{false, row.replies[i]}));
        ASSERT_TRUE(isStatus(sent.back())) << sent.back().payload;
        EXPECT_EQ(nlohmann::json::parse(sent.back().payload),
                  statusJson(DeviceService::deviceName(), 35, service->screenOffState, core.onHold));
        if (row.check) row.check();
    }

    // A run that ends later answers then, and the status counts the series' entries.
    logger->entries = 3;
    const auto before = server.messages().size();
    logger->completion(true);
    ASSERT_TRUE(server.waitForMessages(before + 1));
    EXPECT_EQ(server.messages()[before], (Message{false, "log-ready timeout \u26a0\ufe0f"}));
    // Negative zero compares equal to 0.0, so it passes the darkness test that failed in the
    // table; the status then shows the screen off.
    core.refLux = -0.0;
    const auto ready = command("IS-READY-TO-LOG", 1);
    EXPECT_EQ(ready[1], (Message{false, "log-ready"}));
    EXPECT_EQ(nlohmann::json::parse(ready[2].payload), statusJson(DeviceService::deviceName(), 35, true, false, 3));
}

// Live data is a text message with keys in a fixed order. Non-finite values are written as the
// strings "NaN", "inf" and "-inf". ISO is written as a double (100.0) and FPS as an integer.
TEST_F(RemoteControlSessionTest, StreamsLiveDataInItsFixedOrderAndTheStatusEveryFewTenthsWhileHeld) {
    connectWith("7");
    Core& core = Core::shared();
    core.refLux = 500.5;
    core.lux = std::numeric_limits<double>::quiet_NaN();
    core.I_lin = 0.25;
    core.I_raw = std::numeric_limits<double>::infinity();
    core.offset = -std::numeric_limits<double>::infinity();
    core.iso = 100;
    core.time = 0.01;
    core.fps = 12;
    // Each coreUpdatedCustomFps post sends one live-data message. It is index 1 because index 0 is
    // the acceptance status.
    core.notifications.post(NotificationName::coreUpdatedCustomFps, 0);
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_EQ(server.messages()[1],
              (Message{true, R"({"RefLux":500.5,"Lux":"NaN","I_lin":0.25,"I_raw":"inf","Offset":"-inf","ISO":100.0,"Time":0.01,"FPS":12})"}));

    // With no reference reading, the RefLux key is left out. Holding makes a status go out within
    // 0.9 s, after the live data at indexes 2 and 3.
    core.refLux.reset();
    core.onHold = true;
    core.notifications.post(NotificationName::coreUpdatedCustomFps, 0);
    core.notifications.post(NotificationName::coreUpdatedCustomFps, 0);
    ASSERT_TRUE(server.waitForMessages(4));
    EXPECT_EQ(server.messages()[3].payload.rfind(R"({"Lux":"NaN",)", 0), 0u) << "no RefLux without a reading";
    env.advanceBy(0.9);
    ASSERT_TRUE(server.waitForMessages(5));
    EXPECT_EQ(nlohmann::json::parse(server.messages()[4].payload), statusJson(DeviceService::deviceName(), 35, false, true));
    core.onHold = false;
    core.notifications.post(NotificationName::coreUpdatedCustomFps, 0);
    // An update received after hold is released stops that short status timer.
    EXPECT_EQ(service->heartbeat, nullptr);
}

// A drop without a close frame keeps the state CONNECTED and reopens the same URL after the first
// delay, 1 s.
TEST_F(RemoteControlSessionTest, ADroppedLinkIsOpenedAgainAfterTheBackOffDelay) {
    connectWith("7");
    const auto first = service->socket;
    server.drop();
    ASSERT_TRUE(runUntil([&] { return env.logged("CONNECT | Peer closed"); }));
    EXPECT_EQ(service->connectionState(), State::CONNECTED);
    EXPECT_EQ(service->socket, first) << "nothing opened at once";
    // 0.99 s and then 0.01 s show that the new client is made exactly when the first delay ends,
    // not before.
    env.advanceBy(0.99);
    EXPECT_EQ(service->socket, first);
    env.advanceBy(0.01);
    EXPECT_NE(service->socket, first);
    ASSERT_TRUE(server.waitForUpgrades(2));
    ASSERT_TRUE(runUntil([&] { return service->reconnectDelay() == VanteloConnectService::RECONNECT_DELAY_FIRST; }))
        << "an accepted connection starts the delays over";
    EXPECT_EQ(service->connectionState(), State::CONNECTED);
    EXPECT_EQ(server.targets()[0], server.targets()[1]);
}

// A close frame from the server ends the link for good: the state becomes READY, the reason and
// code are logged, longHeartbeat is cleared, and nothing is reopened even after two minutes.
TEST_F(RemoteControlSessionTest, ACloseFrameFromTheServerEndsTheLink) {
    connectWith("7");
    server.close(4000, "done");
    ASSERT_TRUE(runUntil([&] { return service->connectionState() == State::READY; }));
    EXPECT_TRUE(env.logged("CONNECT | websocket is disconnected: done with code: 4000"));
    EXPECT_EQ(service->longHeartbeat, nullptr);
    env.advanceBy(120);
    EXPECT_EQ(service->socket, nullptr);
}

// Servers that refuse a connect ID often answer the upgrade with a close frame and drop the
// connection at once, before the device can answer it; some send the close frame twice.
TEST_F(RemoteControlSessionTest, ACloseFrameEndsTheLinkForGoodAlsoWhenTheServerDropsTheConnectionAtOnce) {
    // Each round sets the server up to answer the upgrade with one or two close frames and then
    // drop the connection.
    for (const int frames : {1, 2}) {
        SCOPED_TRACE(std::to_string(frames) + " close frame(s)");
        server.closeAndDropUpgrades(4001, "unknown connect id", frames);
        const auto accepted = server.acceptedCount();
        // The log length at the start of the round, so loggedSince looks only at lines from this
        // round.
        const auto logged = env.logLines().size();
        // Lines logged in this round that begin with `start`.
        const auto loggedSince = [&](const std::string& start) {
            return std::any_of(env.logLines().begin() + static_cast<std::ptrdiff_t>(logged), env.logLines().end(),
                               [&](const std::string& line) { return line.starts_with(start); });
        };
        service->confirmConnectId("4711");
        // The upgrade is logged as connected, and the close frame then moves the state away from
        // CONNECTED.
        ASSERT_TRUE(runUntil([&] {
            return loggedSince("CONNECT | websocket is connected: ") && service->connectionState() != State::CONNECTED;
        }));
        EXPECT_EQ(service->connectionState(), State::READY);
        EXPECT_TRUE(loggedSince("CONNECT | websocket is disconnected: unknown connect id with code: 4001"));
        // The drop after the close frame must not be handled as a peer close, since that would
        // schedule a reconnect.
        EXPECT_FALSE(loggedSince("CONNECT | Peer closed"));
        EXPECT_EQ(service->longHeartbeat, nullptr);
        env.advanceBy(120);
        EXPECT_EQ(service->socket, nullptr);
        EXPECT_EQ(service->connectionState(), State::READY);
        // Only this round's single upgrade was accepted: no retry followed.
        EXPECT_EQ(server.acceptedCount(), accepted + 1) << "no new connection";
    }
}

// Tapping Connect while connected presents no entry. It ends the link at once with close code 1000
// and stops longHeartbeat.
TEST_F(RemoteControlSessionTest, TheConnectButtonWhileConnectedClosesTheLinkWithNormalClosure) {
    connectWith("7");
    const auto presenter = std::make_shared<ui::ViewController>();
    service->connectButtonTapped(*presenter);
    EXPECT_EQ(service->connectionState(), State::READY);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    ASSERT_TRUE(server.waitForCloseCodes(1));
    EXPECT_EQ(server.closeCodes(), std::vector<std::uint16_t>{1000});
    EXPECT_EQ(service->longHeartbeat, nullptr);
}

TEST_F(RemoteControlSessionTest, ARefusedCertificateIsLoggedWithTheReasonAndTheLinkTriesAgain) {
    // The server's certificate has expired; the client refuses it and reports an error, which the
    // log line must name.
    LoopbackWebSocketServer expired(authority.issueExpiredServerCertificate({"localhost"}));
    // Replaces the fixture's service, so this one connects to the server with the expired
    // certificate.
    service = std::make_shared<VanteloConnectService>(expired.url());
    service->confirmConnectId("7");
    ASSERT_TRUE(runUntil([&] { return service->connectionState() == State::FAULTY; }));
    const std::string start = "CONNECT | There was an error with them sockets certificate verify failed";
    EXPECT_TRUE(std::any_of(env.logLines().begin(), env.logLines().end(), [&](const std::string& line) {
        return line.starts_with(start) && line.ends_with(": certificate has expired");
    })) << ::testing::PrintToString(env.logLines());
    // A refused certificate counts as an error, so the state is FAULTY and a retry is scheduled
    // after the first delay.
    EXPECT_TRUE(env.logged("CONNECT | next attempt in 1 s"));
}

TEST_F(RemoteControlSessionTest, AnUploadAnswersTheLinkThatAskedForIt) {
    auto logger = std::make_shared<RecordingSeriesLogger>();
    logger->entries = 2;
    service->seriesLogger = logger;
    connectWith("7");
    const auto asking = service->socket;
    // Index 1 because the acceptance status is index 0. An HTTP 500 names its reason phrase, while
    // a missing response gets the reply with no status code.
    service->handleUploadResponse(response(500), std::nullopt, asking);
    service->handleUploadResponse(std::nullopt, std::nullopt, asking);
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(server.messages()[1], (Message{false, "Upload failed with HTTP 500 " + kCross + " (internal server error)"}));
    EXPECT_EQ(server.messages()[2], (Message{false, "Upload failed with HTTP \U0001F937\u200D " + kCross}));
    // A failed upload keeps the series for another try; only the 204 further down clears it and
    // sends a status.
    EXPECT_EQ(logger->clears, 0);
    service->handleUploadResponse(response(204), std::nullopt, asking);
    ASSERT_TRUE(server.waitForMessages(5));
    EXPECT_EQ(server.messages()[3], (Message{false, "Upload successful \u2705"}));
    EXPECT_TRUE(isStatus(server.messages()[4]));
    EXPECT_EQ(logger->clears, 1);
}

// A database that answers in a way no database does: the upload fails as soon as it can tell,
// without holding more of the reply than the upload uses, and the lab is told why.
class UploadFailureTest : public RemoteControlSessionTest {
protected:
    // Declared before root, so its port is known when the variable is built.
    test::HostileHttpServer database{test::HostileHttpServer::Answer::endlessBody};
    // A name only the test's resolver knows, so that its lookup can be held.
    test::ScopedEnvironmentVariable root{"VANTELO_DATABASE_SERIES_ROOT",
                                         "http://lab-db.test:" + std::to_string(database.port())};
};

TEST_F(UploadFailureTest, AnUploadThatFailsSaysWhyAndHoldsNoMoreOfTheReplyThanItUses) {
    using Answer = test::HostileHttpServer::Answer;
    auto logger = std::make_shared<RecordingSeriesLogger>();
    logger->entries = 2;
    service->seriesLogger = logger;
    connectWith("7");
    const std::string failed = "Upload failed with HTTP \U0001F937\u200D " + kCross + " (";
    // Whatever the database streams, the client stops within this: what it keeps, and what the
    // two sockets' buffers take on loopback. Holding the reply whole took 64 MiB.
    constexpr std::size_t kMostSent = 16 * 1024 * 1024;
    // What the lab was told of uploads, among the live data and the status.
    const auto said = [&] {
        std::vector<std::string> replies;
        for (const auto& message : server.messages()) {
            if (message.payload.starts_with("Upload")) replies.push_back(message.payload);
        }
        return replies;
    };
    // Until the upload under way has ended and the lab has been told `count` things of uploads.
    const auto waitUntilSaid = [&](std::size_t count) {
        if (!foundation::URLSession::shared().waitUntilIdle(test::kPatienceSeconds)) return false;
        for (;;) {
            const auto received = server.messages().size();
            env.drain();
            if (said().size() >= count) return true;
            if (!server.waitForMessages(received + 1)) return false;
        }
    };

    // A lookup that never answers: the upload's time-out, on the main run loop's clock.
    {
        // The name is resolved by the test's resolver, and this lookup is never released, so the
        // request can end only by its time-out.
        test::HeldNameLookup lookup({{"127.0.0.1"}, {}});
        service->uploadCoreLog(std::nullopt);
        ASSERT_TRUE(lookup.waitForLookups(1));
        env.drain();
        EXPECT_TRUE(said().empty()) << "nothing said before the time-out";
        // The time-out runs on the virtual clock, so 60 s pass here at once.
        env.advanceBy(60);
        ASSERT_TRUE(waitUntilSaid(1));
        EXPECT_EQ(said(), std::vector<std::string>{
                              failed + "timed out: The name lookup of lab-db.test did not answer within the request's time-out)"});
    }

    // Released at once, so the later requests reach the misbehaving server.
    test::HeldNameLookup lookup({{"127.0.0.1"}, {}});
    lookup.release();
    struct Case {
        const char* name;
        Answer answer;
        std::string reason;  // after "Upload failed with HTTP 🤷‍ ❌ ("
    };
    const Case cases[] = {
        {"a body that never ends", Answer::endlessBody, "too large: response larger than 16384 bytes)"},
        {"a redirect to where it is", Answer::redirectToItself, "too many redirects: Maximum (16) redirects followed)"},
        {"header fields that never end", Answer::endlessHeaders, "too large: response header larger than 262144 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.setAnswer(c.answer);
        const auto before = said().size();
        service->uploadCoreLog(std::nullopt);
        // The server holds its answer until release, so the check after it shows that nothing is
        // said while the request is still open.
        ASSERT_TRUE(database.waitForRequests(1));
        env.drain();
        EXPECT_EQ(said().size(), before) << "nothing said while the database holds its answer";
        database.release();
        ASSERT_TRUE(waitUntilSaid(before + 1));
        EXPECT_EQ(said().back(), failed + c.reason);
        ASSERT_TRUE(database.waitUntilAnswered());
        // The server counts what it sent. Staying under 16 MiB shows the client stopped reading
        // once its limit was passed.
        EXPECT_LT(database.bytesSent(), kMostSent) << "the client stopped reading long before";
        EXPECT_EQ(logger->clears, 0) << "the series stays for the next upload";
    }
}

// ------------------------------------------------------------------------------------------------
// The link's rules with scripted clients, whose events the test decides.

struct FakeWebSocket : WebSocket {
    // The request is kept so tests can check the URL and the time-out the service built.
    explicit FakeWebSocket(foundation::URLRequest request) : request(std::move(request)) {}
    void setEventHandler(EventHandler h) override { handler = std::move(h); }
    // Counts attempts and runs the hook copied from the fixture, which tests use to emit connected
    // or error as soon as an attempt starts.
    void connect() override {
        ++connects;
        if (onConnect) onConnect(*this);
    }
    // Records the close code instead of closing anything.
    void disconnect(std::uint16_t code) override { closes.push_back(code); }
    // The pair's first member is true for text and false for binary writes.
    void write(std::string text) override { writes.emplace_back(true, std::move(text)); }
    void writeData(std::string bytes) override { writes.emplace_back(false, std::move(bytes)); }
    // Reported as a real client does: later, on the main queue.
    void emit(Kind kind) {
        WebSocketEvent event;
        event.kind = kind;
        // The handler is captured when emit is called, and the event is delivered only when the
        // main queue runs, so tests drain after emitting.
        foundation::DispatchQueue::main().async([h = handler, event] {
            if (h) h(event);
        });
    }

    foundation::URLRequest request;
    EventHandler handler;
    std::function<void(FakeWebSocket&)> onConnect;
    int connects = 0;
    std::vector<std::uint16_t> closes;
    std::vector<std::pair<bool, std::string>> writes;
};

class RemoteControlLinkTest : public ::testing::Test {
protected:
    RemoteControlLinkTest() {
        // Installed before the service exists, so every client it opens is a FakeWebSocket. Each
        // client copies onConnect when it is made, so changing the hook affects only later
        // clients.
        previous = WebSocket::setFactory([this](const foundation::URLRequest& request) {
            auto client = std::make_shared<FakeWebSocket>(request);
            client->onConnect = onConnect;
            made.push_back(client);
            return client;
        });
        service = std::make_shared<VanteloConnectService>("wss://remote.example");
    }
    ~RemoteControlLinkTest() override {
        service.reset();
        WebSocket::setFactory(previous);
    }

    // The newest client; made must not be empty.
    FakeWebSocket& latest() { return *made.back(); }

    test::TestEnvironment env;
    WebSocket::Factory previous;
    std::function<void(FakeWebSocket&)> onConnect;
    std::vector<std::shared_ptr<FakeWebSocket>> made;
    std::shared_ptr<VanteloConnectService> service;
};

TEST_F(RemoteControlLinkTest, EventsMoveTheStateAsTheTableSays) {
    struct Row {
        State from;
        Kind event;
        State to;
        bool reconnects;  // after the first delay
        bool closesCurrent;
    };
    const std::vector<Row> rows = {
        {State::CONNECTING, Kind::error, State::FAULTY, true, false},
        {State::CONNECTING, Kind::cancelled, State::READY, false, false},
        {State::CONNECTING, Kind::peerClosed, State::READY, false, false},
        {State::CONNECTING, Kind::disconnected, State::READY, false, false},
        {State::CONNECTED, Kind::peerClosed, State::CONNECTED, true, false},
        {State::CONNECTED, Kind::cancelled, State::CONNECTED, true, false},
        {State::CONNECTED, Kind::error, State::FAULTY, true, false},
        {State::CONNECTED, Kind::disconnected, State::READY, false, false},
        {State::FAULTY, Kind::peerClosed, State::FAULTY, true, false},
        {State::FAULTY, Kind::connected, State::CONNECTED, false, false},
        {State::CONNECTED, Kind::ping, State::CONNECTED, false, false},
        {State::CONNECTED, Kind::pong, State::CONNECTED, false, false},
        {State::CONNECTED, Kind::binary, State::CONNECTED, false, false},
        {State::CONNECTED, Kind::viabilityChanged, State::CONNECTED, false, false},
        {State::CONNECTED, Kind::reconnectSuggested, State::CONNECTED, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(caseName(row.from)) + " + " + network::kindName(row.event));
        // Every row starts from a fresh link. CONNECTED is reached by emitting connected. FAULTY
        // is reached by an error after acceptance, followed by waiting out the delay in two halves
        // so the retry client exists and becomes latest().
        service->disconnect();
        made.clear();
        service->confirmConnectId("1");
        if (row.from != State::CONNECTING) {
            latest().emit(Kind::connected);
            env.drain();
        }
        if (row.from == State::FAULTY) {
            latest().emit(Kind::error);
            env.drain();
            env.advanceBy(service->reconnectDelay() / 2);
            env.advanceBy(service->reconnectDelay() / 2);
        }
        ASSERT_EQ(service->connectionState(), row.from);
        const auto clients = made.size();
        latest().emit(row.event);
        env.drain();
        EXPECT_EQ(service->connectionState(), row.to);
        // Even transitions that reconnect wait for a delay first. The longest delay covers any
        // delay scheduled for that row.
        EXPECT_EQ(made.size(), clients) << "nothing is opened at once";
        env.advanceBy(VanteloConnectService::RECONNECT_DELAY_LONGEST);
        EXPECT_EQ(made.size() > clients, row.reconnects);
    }
    service->disconnect();
}

// Every attempt fails at once, so the attempt times 1, 3, 7, 15, 31, 61, 91 and 121 show delays of
// 1, 2, 4, 8 and 16 s, after which each delay is capped at 30 s.
TEST_F(RemoteControlLinkTest, FailedAttemptsWaitLongerEachTimeUpToHalfAMinute) {
    onConnect = [](FakeWebSocket& client) { client.emit(Kind::error); };
    service->confirmConnectId("5");
    std::vector<double> attempts;
    for (int i = 0; i < 8; ++i) {
        const auto count = made.size();
        while (made.size() == count) env.advanceBy(0.5);
        attempts.push_back(env.now());
    }
    EXPECT_EQ(attempts, (std::vector<double>{1, 3, 7, 15, 31, 61, 91, 121}));
    EXPECT_EQ(service->connectionState(), State::FAULTY);

    // An accepted connection starts the delays over.
    onConnect = [](FakeWebSocket& client) { client.emit(Kind::connected); };
    // The next attempt, 30 s after the one at 121 s, uses the new hook and is accepted.
    env.advanceBy(30);
    ASSERT_EQ(service->connectionState(), State::CONNECTED);
    latest().emit(Kind::peerClosed);
    env.drain();
    const auto count = made.size();
    // After a peer close, the first delay of 1 s applies again, because the accepted connection
    // started the delays over.
    env.advanceBy(1);
    EXPECT_EQ(made.size(), count + 1);
    service->disconnect();
}

TEST_F(RemoteControlLinkTest, TheOperatorsConnectAndTheEndOfTheLinkStartTheDelaysOver) {
    onConnect = [](FakeWebSocket& client) { client.emit(Kind::error); };
    struct Row {
        const char* how;
        std::function<void()> renew;
    };
    const std::vector<Row> rows = {
        {"Connect tapped again", [&] { service->confirmConnectId("5"); }},
        {"the screen left, then Connect", [&] {
             service->disconnect();
             EXPECT_EQ(service->reconnectDelay(), VanteloConnectService::RECONNECT_DELAY_FIRST);
             service->confirmConnectId("5");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        service->confirmConnectId("5");
        // The sum of the first four delays, so the retries have built the delay up before the
        // operator acts.
        env.advanceBy(1 + 2 + 4 + 8);
        ASSERT_EQ(service->reconnectDelay(), VanteloConnectService::RECONNECT_DELAY_LONGEST);
        row.renew();
        env.drain();
        ASSERT_EQ(service->connectionState(), State::FAULTY);
        const auto count = made.size();
        env.advanceBy(1);
        // The operator's own attempt fails at once, and its retry comes after the first delay
        // again.
        EXPECT_EQ(made.size(), count + 1) << "the next attempt 1 s after the operator's";
        service->disconnect();
    }
}

// disconnect also cancels a retry that is already scheduled: no client is made in the two minutes
// after it, and the state is READY.
TEST_F(RemoteControlLinkTest, EndingTheLinkStopsEverythingAlsoAPendingAttempt) {
    onConnect = [](FakeWebSocket& client) { client.emit(Kind::error); };
    service->confirmConnectId("5");
    env.drain();
    ASSERT_EQ(service->connectionState(), State::FAULTY);
    const auto count = made.size();
    service->disconnect();
    env.advanceBy(120);
    EXPECT_EQ(made.size(), count);
    EXPECT_EQ(service->connectionState(), State::READY);
}

TEST_F(RemoteControlLinkTest, EventsOfAClientThatIsNoLongerCurrentAreIgnored) {
    service->confirmConnectId("1");
    auto first = made.back();
    service->confirmConnectId("2");
    // The old client is closed with 1000 before the new one opens.
    EXPECT_EQ(first->closes, std::vector<std::uint16_t>{1000}) << "the old client is closed before the new one starts";
    // Both events come from the replaced client. Neither changes the state, and neither stores the
    // connect ID.
    first->emit(Kind::connected);
    first->emit(Kind::error);
    env.drain();
    EXPECT_EQ(service->connectionState(), State::CONNECTING);
    EXPECT_FALSE(foundation::UserDefaults::standard().string(SettingsKey::lastConnectId));
    service->disconnect();
}

// Two connected events from the same client must not add a second observer or timer. One update
// gives one write, and one minute gives one binary status.
TEST_F(RemoteControlLinkTest, TwoAcceptedConnectionsLeaveOneLiveDataObserverAndOneTimer) {
    service->confirmConnectId("1");
    latest().emit(Kind::connected);
    latest().emit(Kind::connected);
    env.drain();
    latest().writes.clear();
    Core::shared().notifications.post(NotificationName::coreUpdatedCustomFps, 0);
    EXPECT_EQ(latest().writes.size(), 1u);
    latest().writes.clear();
    // The engine's own updates send live data (text) meanwhile; the statuses are binary.
    env.advanceBy(60);
    EXPECT_EQ(std::count_if(latest().writes.begin(), latest().writes.end(), [](const auto& w) { return !w.first; }), 1);
    service->disconnect();
}

TEST_F(RemoteControlLinkTest, AnUploadThatEndsAfterTheLinkDroppedAnswersNoLink) {
    auto logger = std::make_shared<RecordingSeriesLogger>();
    logger->entries = 1;
    service->seriesLogger = logger;
    service->confirmConnectId("1");
    latest().emit(Kind::connected);
    env.drain();
    // made keeps the first client alive, so this pointer still resolves; it is simply no longer
    // the service's current socket.
    const std::weak_ptr<WebSocket> asking = service->socket;
    // Confirming again replaces the client, so the upload's answer arrives after its link has
    // gone.
    service->confirmConnectId("1");
    latest().emit(Kind::connected);
    env.drain();
    made[0]->writes.clear();
    latest().writes.clear();
    service->handleUploadResponse(response(204), std::nullopt, asking);
    // The reply goes neither to the old link nor to the new one. The new link gets only the
    // status, and the series is still cleared.
    EXPECT_TRUE(made[0]->writes.empty());
    ASSERT_EQ(latest().writes.size(), 1u) << "the reply never goes to a newer link";
    EXPECT_EQ(latest().writes[0].second.rfind("{\"heartbeat\":", 0), 0u);
    EXPECT_EQ(logger->clears, 1) << "the series was stored all the same";
    service->disconnect();
}

TEST_F(RemoteControlLinkTest, LiveDataGoesOutOnlyWhileConnected) {
    service->confirmConnectId("1");
    Core::shared().notifications.post(NotificationName::coreUpdatedCustomFps, 0);
    // Neither the notification nor a direct updateConnect writes anything until the state is
    // CONNECTED.
    service->updateConnect();
    EXPECT_TRUE(latest().writes.empty()) << "CONNECTING";
    latest().emit(Kind::error);
    env.drain();
    service->updateConnect();
    EXPECT_TRUE(latest().writes.empty()) << "FAULTY";
    service->disconnect();
}

// The connect ID is percent-encoded, with non-ASCII characters written as their UTF-8 bytes; an
// empty ID still sends the connId key. The device ID follows, and every request has a 5 s
// time-out.
TEST_F(RemoteControlLinkTest, TheRequestCarriesBothIdsAndTheShortTimeOut) {
    struct Row {
        std::string id;
        std::string query;
    };
    const std::string device = DeviceService::identifierForVendor();
    const std::vector<Row> rows = {
        {"", "?type=phone&connId=&deviceId=" + device},
        {"123", "?type=phone&connId=123&deviceId=" + device},
        {"1 2", "?type=phone&connId=1%202&deviceId=" + device},
        {"\u0661\u0662", "?type=phone&connId=%D9%A1%D9%A2&deviceId=" + device},
    };
    for (const auto& row : rows) {
        service->confirmConnectId(row.id);
        EXPECT_EQ(latest().request.url, "wss://remote.example" + row.query);
        EXPECT_EQ(latest().request.timeoutInterval, 5);
    }
    service->disconnect();
}

TEST_F(RemoteControlLinkTest, AServerAddressThatMakesNoUrlOpensNothing) {
    // A plain ws address makes no client at all, and the state stays READY.
    service = std::make_shared<VanteloConnectService>("ws://plain.example");
    service->confirmConnectId("1");
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(service->connectionState(), State::READY);
}

TEST_F(RemoteControlLinkTest, EveryStateChangeIsPostedAlsoToTheSameState) {
    int posted = 0;
    auto observation = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::connectStateChanged, [&](const foundation::Notification&) { ++posted; });
    // The same state set twice is posted twice: no post is skipped when the state has not changed.
    service->setState(State::READY);
    service->setState(State::READY);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(connectButtonTitle(State::READY, "42"), "Vantelo Connect");
    EXPECT_EQ(connectButtonTitle(State::CONNECTING, "42"), "Connecting \u2026");
    EXPECT_EQ(connectButtonTitle(State::CONNECTED, "42"), "\u2705 42 \u2705");
    EXPECT_EQ(connectButtonTitle(State::FAULTY, "42"), "Not Connected \u274c");
}

// The stored ID prefills the single number-pad field. Cancel, at index 1, opens nothing; Connect,
// at index 0, uses whatever text the field holds when it is performed.
TEST_F(RemoteControlLinkTest, TheEntryIsPrefilledWithTheLastAcceptedIdAndConnectsOnConfirm) {
    foundation::UserDefaults::standard().setString(SettingsKey::lastConnectId, "314");
    const auto entry = service->makeConnectIdEntry();
    EXPECT_EQ(entry->title(), "Vantelo Connect");
    EXPECT_EQ(entry->message(), std::nullopt);
    ASSERT_EQ(entry->textFields().size(), 1u);
    const auto& field = *entry->textFields().front();
    EXPECT_EQ(field.keyboardType(), ui::KeyboardType::numberPad);
    EXPECT_EQ(field.placeholder(), "Enter Connect ID \u2026");
    EXPECT_EQ(field.text(), "314");
    ASSERT_EQ(entry->actions().size(), 2u);
    EXPECT_EQ(entry->actions()[1]->title(), "Cancel");
    entry->actions()[1]->perform();
    EXPECT_TRUE(made.empty());
    entry->textFields().front()->setText("2718");
    entry->actions()[0]->perform();
    EXPECT_EQ(service->connectionState(), State::CONNECTING);
    EXPECT_EQ(service->connectId, "2718");
    ASSERT_EQ(made.size(), 1u);
    service->disconnect();
}

TEST_F(RemoteControlLinkTest, TheForegroundRenewsOnlyAConnectedLinkAndTheServerComesFromTheConfiguration) {
    test::ScopedEnvironmentVariable server("VANTELO_REMOTE_CONTROL_SERVER_URL", "wss://lab.example:8443");
    auto& shared = VanteloConnectService::shared();
    // The shared service takes its server address from the environment variable set just above.
    EXPECT_EQ(shared.CONNECT_SERVER_URL, "wss://lab.example:8443");
    AppDelegate delegate;
    shared.confirmConnectId("9");
    // A link that is still connecting is left alone. Once it is connected, the foreground closes
    // it with 1000, opens a new client and stays CONNECTED.
    delegate.willEnterForeground();
    EXPECT_EQ(made.size(), 1u) << "CONNECTING is not renewed";
    latest().emit(Kind::connected);
    env.drain();
    delegate.willEnterForeground();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(shared.connectionState(), State::CONNECTED);
    EXPECT_EQ(made[0]->closes, std::vector<std::uint16_t>{1000});
    shared.disconnect();
}

// A command of ten million characters is logged as a short prefix followed by its byte count, and
// a long run of identical lines is logged as counted summary lines. Together these keep the whole
// log file under 4096 bytes.
TEST_F(RemoteControlLinkTest, TheDiagnosticLogKeepsAPrefixOfAHugeCommandAndCountsAPingFlood) {
    if (!foundation::isDevelopmentBuild()) GTEST_SKIP() << "release builds write no log";
    onConnect = [](FakeWebSocket& client) { client.emit(Kind::connected); };
    service->confirmConnectId("1");
    env.drain();
    ASSERT_EQ(service->connectionState(), State::CONNECTED);
    // Without a sink, log lines go to diagnostic.log in the data directory, which is read back
    // below.
    foundation::setLogSink(nullptr);  // to the file, as in the program

    WebSocketEvent event;
    event.kind = Kind::text;
    event.data = "heartbeat=" + std::string(10'000'000, '7');
    latest().handler(event);
    event = WebSocketEvent{};
    event.kind = Kind::ping;
    for (int i = 0; i < 20'000; ++i) latest().handler(event);
    event.kind = Kind::pong;
    latest().handler(event);
    env.drain();
    service->disconnect();

    const auto log = foundation::readFile(foundation::dataDirectory() / "diagnostic.log");
    ASSERT_TRUE(log.has_value());
    EXPECT_LT(log->size(), 4096u);
    const auto has = [&](const std::string& lines) { return ("\n" + *log).find("\n" + lines + "\n") != std::string::npos; };
    EXPECT_TRUE(has("CONNECT | Received text: heartbeat=" + std::string(246, '7') + "\u2026 (10000010 bytes)")) << *log;
    EXPECT_TRUE(has("CONNECT | Got ping\n(the same line 1000 more times)")) << *log;
    EXPECT_TRUE(has("(the same line 999 more times)\nCONNECT | Got pong")) << *log;
}

// The level is multiplied by 100 in single precision. 0.29f times 100 rounds to exactly 29.0f,
// while in double it stays just under 29. A negative level and NaN both give -100.
TEST_F(RemoteControlLinkTest, BatteryIsCountedInSinglePrecision) {
    struct Row {
        float level;
        int battery;
    };
    for (const auto& row : std::vector<Row>{{0.35f, 35}, {0.29f, 29}, {0.01f, 1}, {1.0f, 100}, {-1.0f, -100},
                                            {std::numeric_limits<float>::quiet_NaN(), -100}}) {
        ui::Device::current().setBatteryLevel(row.level);
        EXPECT_EQ(nlohmann::json::parse(service->statusMessage())["heartbeat"]["battery"], row.battery) << row.level;
    }
}

}  // namespace
}  // namespace vantelo
