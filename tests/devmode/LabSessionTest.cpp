// A whole lab session with the real parts: the developer screen open over a steady camera scene,
// the lab's server on a loopback `wss` link, the simulated lux meter on the simulated radio, the
// series logger on the engine's own ticks and the upload to a realtime database on loopback. The
// server connects, switches the meter on, checks the darkness, logs a series until it has
// settled, uploads it, and loses the link in the middle of a second series and of its upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URLSession.h"
#include "platform/network/WebSocket.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "tests/devmode/DeveloperScreenFixture.h"
#include "tests/devmode/RemoteControlServer.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/devmode/CoreLogger.h"
#include "vantelo/devmode/DeveloperModeViewController.h"
#include "vantelo/devmode/HiokiBluetoothService.h"
#include "vantelo/devmode/VanteloConnectService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/DeviceService.h"

namespace vantelo {
namespace {

using test::isStatus;
using test::Message;
using test::statusJson;
using State = VanteloConnectState;
using Json = nlohmann::ordered_json;

constexpr double kExposureSeconds = 0.03125;  // a binary fraction: its one-second mean is exact

class LabSessionTest : public test::DeveloperScreenFixture {
protected:
    // The lamp is off: the meter reads darkness.
    LabSessionTest() : DeveloperScreenFixture(0) {
        network::WebSocket::setAdditionalTrustAnchors(authority.certificatePem());
        foundation::setWallClock([] { return foundation::Date{1714565002.0}; });  // 14:03:22 in Zurich
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
        ui::Device::current().setBatteryLevel(0.35f);
        // The camera under the diffuser, looking at a steady scene; a few frames a second are
        // enough for steady readings and keep the session quick.
        av::CaptureDevice::frontCamera()->setFrameSource(
            av::FrameSource::still(cv::Mat(480, 640, CV_8UC1, cv::Scalar(120)),
                                   av::FrameValues::make(2.2f, kExposureSeconds, 100, 0, {1.5f, 1.0f, 2.0f}), 5));
        CameraService::shared().prepare();
        env.drain();
    }
    ~LabSessionTest() override {
        // The link ends with the screen, before the server goes.
        close();
        network::WebSocket::setAdditionalTrustAnchors({});
    }

    // The operator types the connect ID into the Connect button's entry.
    void connectWith(const std::string& id) {
        window->tap(*screen->connectButton);
        env.advanceBy(0.5);
        auto entry = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(entry);
        entry->textFields().front()->setText(id);
        ASSERT_TRUE(entry->tapAction("Connect"));
        ASSERT_TRUE(test::drainUntil(env, [&] { return remote().connectionState() == State::CONNECTED; }));
        ASSERT_TRUE(server.waitForMessages(1)) << "the status of an accepted connection";
    }

    std::vector<Message> command(const std::string& text, std::size_t replies) {
        return test::sendCommand(env, server, text, replies);
    }

    // Waits until the device has sent `payload` as a binary message after index `from`.
    bool received(const std::string& payload, std::size_t from) {
        return server.waitForMessagesWhere([&](const std::vector<Message>& messages) {
            return std::find(messages.begin() + static_cast<std::ptrdiff_t>(std::min(from, messages.size())), messages.end(),
                             Message{false, payload}) != messages.end();
        });
    }

    std::size_t timesLogged(const std::string& line) const {
        return static_cast<std::size_t>(std::count(env.logLines().begin(), env.logLines().end(), line));
    }

    // Lets the link drop without a close frame and waits until the device has noticed it.
    void dropLink() {
        const auto drops = timesLogged("CONNECT | Peer closed");
        server.drop();
        ASSERT_TRUE(test::drainUntil(env, [&] { return timesLogged("CONNECT | Peer closed") > drops; }));
    }

    // Waits until the device has sent a status message after index `from`.
    bool statusAfter(std::size_t from) {
        return server.waitForMessagesWhere([&](const std::vector<Message>& messages) {
            return std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(std::min(from, messages.size())),
                               messages.end(), isStatus);
        });
    }

    // After a drop: the link is open again (an accepted connection starts the delays over).
    bool renewed() const {
        return remote().connectionState() == State::CONNECTED &&
               remote().reconnectDelay() == VanteloConnectService::RECONNECT_DELAY_FIRST;
    }

    // Runs the engine until its next once-a-second step has just been made, so that the seconds
    // that follow each end with one.
    void untilAStepHasJustBeenMade() {
        do {
            env.advanceBy(0.04);
        } while (Core::shared().tickCounter != 0);
    }

    // One second of the engine, ending with its once-a-second step; the number of entries the
    // series has afterwards.
    std::size_t oneSecond() {
        env.advanceBy(1);
        const auto& series = CoreLogger::shared().coreLog;
        return series ? series->entries.size() : 0;
    }

    static VanteloConnectService& remote() { return VanteloConnectService::shared(); }
    static std::string device() { return DeviceService::deviceName(); }

    test::TestCertificateAuthority authority;
    test::LoopbackWebSocketServer server{authority.issueServerCertificate({"localhost"})};
    test::LoopbackDatabase database;
    test::ScopedEnvironmentVariable serverUrl{"VANTELO_REMOTE_CONTROL_SERVER_URL", server.url()};
    test::ScopedEnvironmentVariable seriesRoot{"VANTELO_DATABASE_SERIES_ROOT", database.root()};
};

TEST_F(LabSessionTest, ASeriesIsLoggedOnceSettledAndUploadedAndALostLinkComesBack) {
    open();
    ASSERT_TRUE(CameraService::shared().isRunning);
    connectWith("4711");
    EXPECT_EQ(server.targets().front(), "/?type=phone&connId=4711&deviceId=" + DeviceService::identifierForVendor());
    EXPECT_EQ(nlohmann::json::parse(server.messages().front().payload), statusJson(device(), 35, false, false));
    EXPECT_EQ(screen->connectButton->currentTitle(), "\u2705 4711 \u2705");

    // The meter: found, connected and polled; its reading becomes the reference.
    auto sent = command("HIOKI=true", 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.front(), (Message{false, "HIOKI=true received"}));
    env.advanceBy(1);
    EXPECT_EQ(HiokiBluetoothService::shared().status, BleStatus::CONNECTED);
    EXPECT_EQ(screen->hiokiButton->currentTitle(), "HIOKI \u2705");
    ASSERT_EQ(Core::shared().refLux, 0.0);

    // Darkness first: the screen goes dark behind the cover, and the reference reads 0.
    sent = command("IS-READY-TO-LOG", 1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], (Message{false, "log-ready"}));
    EXPECT_EQ(nlohmann::json::parse(sent[2].payload), statusJson(device(), 35, true, false));
    EXPECT_FALSE(screen->blackoutView->isHidden());
    EXPECT_EQ(ui::Screen::main().brightness(), 0);

    // The lamp comes on and warms up: the reference climbs for two seconds, then holds.
    untilAStepHasJustBeenMade();
    meter->setLux(500);
    auto before = server.messages().size();
    sent = command("LOG=Lamp A", 0);
    std::vector<std::size_t> entriesAfterStep;
    for (double lux : {520.0, 540.0, 540.0, 540.0, 540.0, 540.0, 540.0, 540.0}) {
        entriesAfterStep.push_back(oneSecond());
        meter->setLux(lux);
    }
    // Steps 1 to 3 see 500, 520 and 540 lux: no test can pass before step 4, whose three entries
    // follow at steps 5, 6 and 7.
    EXPECT_EQ(entriesAfterStep, (std::vector<std::size_t>{0, 0, 0, 0, 1, 2, 3, 3}));
    EXPECT_TRUE(received("log-ready", before));
    const auto messages = server.messages();
    const auto live = std::find_if(messages.rbegin(), messages.rend(), [](const Message& m) { return m.text; });
    ASSERT_NE(live, messages.rend()) << "live data flows while connected";
    const auto liveData = Json::parse(live->payload);
    EXPECT_EQ(liveData["RefLux"], 540.0);
    EXPECT_EQ(liveData["ISO"], 100.0);
    EXPECT_EQ(liveData["Time"], kExposureSeconds);
    EXPECT_EQ(liveData.begin().key(), "RefLux");
    const auto details = screen->measurementDetailsLabel->text().value_or("");
    EXPECT_EQ(details.substr(0, details.find(" I_raw: ")), "RefLux: 540.0") << "the screen shows the reference too";

    before = server.messages().size();
    sent = command("UPLOAD=Bench 1", 0);
    ASSERT_GE(sent.size(), 2u) << "the echo and the status, perhaps the upload's answer already";
    EXPECT_EQ(nlohmann::json::parse(sent[1].payload), statusJson(device(), 35, true, false, 3));
    ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
    env.drain();
    ASSERT_TRUE(server.waitForMessagesWhere(
        [&](const std::vector<Message>& messages) { return test::binaryMessages(messages, before).size() >= 4; }));
    sent = test::binaryMessages(server.messages(), before);
    EXPECT_EQ(sent[2], (Message{false, "Upload successful \u2705"}));
    EXPECT_EQ(nlohmann::json::parse(sent[3].payload), statusJson(device(), 35, true, false)) << "the stored series is gone";

    const auto stored = database.stored("/measurements/2024-05-01/iPhone 14 14:03:22");
    ASSERT_TRUE(stored);
    std::set<std::string> keys;
    for (const auto& [key, value] : stored->items()) keys.insert(key);
    const std::set<std::string> seriesKeys = {"fNumber", "focalLength", "brightnessChannel", "dateCreated",
                                              "timeCreated", "setup", "entries"};
    EXPECT_TRUE(std::includes(keys.begin(), keys.end(), seriesKeys.begin(), seriesKeys.end())) << stored->dump();
    keys.erase("deviceData");
    EXPECT_EQ(keys, seriesKeys) << stored->dump();
    EXPECT_EQ((*stored)["fNumber"], 2.2);
    EXPECT_EQ((*stored)["brightnessChannel"], "AE");
    EXPECT_EQ((*stored)["dateCreated"], "2024-05-01");
    EXPECT_EQ((*stored)["timeCreated"], "14:03:22");
    EXPECT_EQ((*stored)["setup"], "Bench 1");
    ASSERT_EQ((*stored)["entries"].size(), 3u);
    for (const auto& entry : (*stored)["entries"]) {
        std::vector<std::string> entryKeys;
        for (const auto& [key, value] : entry.items()) entryKeys.push_back(key);
        std::sort(entryKeys.begin(), entryKeys.end());
        EXPECT_EQ(entryKeys, (std::vector<std::string>{"H", "iso", "note", "refLux", "targetOffset", "time"}));
        EXPECT_EQ(entry["refLux"], 540.0);
        EXPECT_EQ(entry["iso"], 100.0);
        EXPECT_EQ(entry["time"], kExposureSeconds);
        EXPECT_EQ(entry["targetOffset"], 0.0);
        EXPECT_DOUBLE_EQ(entry["H"].get<double>(), Core::shared().meanY);
        EXPECT_EQ(entry["note"], "Lamp A");
    }

    // A second series: the link drops in the middle of its run and comes back after a second.
    untilAStepHasJustBeenMade();
    command("LOG=Lamp B", 0);
    EXPECT_EQ(oneSecond(), 0u);
    dropLink();
    EXPECT_EQ(remote().connectionState(), State::CONNECTED) << "until the link is open again";
    EXPECT_EQ(oneSecond(), 0u) << "the run goes on while the link is down";
    ASSERT_TRUE(server.waitForUpgrades(2));
    ASSERT_TRUE(test::drainUntil(env, [&] { return renewed(); }));
    EXPECT_EQ(server.targets()[1], server.targets()[0]) << "the same connect ID";
    EXPECT_EQ(remote().connectionState(), State::CONNECTED);
    before = server.messages().size();
    for (int step = 3; step <= 5; ++step) oneSecond();
    EXPECT_TRUE(received("log-ready", before)) << "over the renewed link";

    // Its upload completes only after the link that asked for it has dropped and come back: the
    // series is stored, but its reply goes to no link.
    database.holdAnswers();
    command("UPLOAD=Bench 2", 0);
    ASSERT_TRUE(database.waitForRequests(2));
    before = server.messages().size();
    dropLink();
    env.advanceBy(VanteloConnectService::RECONNECT_DELAY_FIRST);
    ASSERT_TRUE(server.waitForUpgrades(3));
    ASSERT_TRUE(test::drainUntil(env, [&] { return renewed(); }));
    ASSERT_TRUE(statusAfter(before)) << "the status of the renewed link";
    before = server.messages().size();
    database.releaseAnswers();
    ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
    env.drain();
    // The stored series ends, and the status that says so goes to the link open now; an echo then
    // marks the end of what the device sent.
    ASSERT_TRUE(statusAfter(before));
    sent = command("HEARTBEAT", 0);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& message : test::binaryMessages(server.messages(), before)) {
        EXPECT_EQ(message.payload.find("Upload"), std::string::npos) << message.payload;
    }
    EXPECT_EQ(nlohmann::json::parse(sent[1].payload), statusJson(device(), 35, true, false)) << "stored all the same";
    const auto second = database.stored("/measurements/2024-05-01/iPhone 14 14:03:22");
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["setup"], "Bench 2");
    EXPECT_EQ((*second)["entries"][0]["note"], "Lamp B");
}

}  // namespace
}  // namespace vantelo
