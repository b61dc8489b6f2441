// The lux-meter client: the reply assembly as a pure class, then the whole link against the
// simulated radio and meter (discovery, polling, toggling, losing the link, Bluetooth off).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/LuxMeterSimulator.h"
#include "platform/bluetooth/Radio.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/devmode/HiokiBluetoothService.h"
#include "vantelo/devmode/HiokiReplyAssembler.h"
#include "vantelo/measure/Core.h"

namespace vantelo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Result = HiokiReplyAssembler::Result;

// Each char is copied as one byte, so escaped bytes such as \xC2 arrive unchanged.
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A reply with a two-byte character ("µ") in its first line.
const std::string kReply = "MEAS [1234.5,\xC2\xB5lx]\r\nRANGE [AUTO,OK]\r\n";

// Feeds `reply` cut at the given positions; the value of the one complete reply, or none.
std::optional<double> assemble(HiokiReplyAssembler& assembler, const std::string& reply, const std::vector<std::size_t>& cuts) {
    // The cuts must rise; the reply's end is appended so the last chunk holds the rest. For
    // example, cuts {3} feed "MEA" and then everything after it. Empty cuts feed the whole reply
    // at once.
    std::optional<double> value;
    std::size_t start = 0;
    auto positions = cuts;
    positions.push_back(reply.size());
    for (std::size_t end : positions) {
        // A repeated cut would append an empty chunk. A complete result is turned into a number
        // through the same valueText and value steps the service uses.
        if (assembler.append(bytes(reply.substr(start, end - start))) == Result::complete) {
            EXPECT_FALSE(value) << "one reply completes once";
            value = HiokiReplyAssembler::value(HiokiReplyAssembler::valueText(assembler.reply()));
        }
        start = end;
    }
    return value;
}

TEST(HiokiReplyAssemblerTest, AReplyCutAnywhereGivesTheSameValue) {
    HiokiReplyAssembler assembler;
    EXPECT_EQ(assemble(assembler, kReply, {}), 1234.5) << "whole";
    // Every cut position is tried, including one inside the two-byte character, so a character
    // split across chunks must be held back until its second byte arrives. The same assembler is
    // reused, and after each completion its count and buffers must be empty, so leftover state
    // from one reply would show in the next.
    for (std::size_t cut = 1; cut < kReply.size(); ++cut) {
        EXPECT_EQ(assemble(assembler, kReply, {cut}), 1234.5) << "cut at " << cut;
        EXPECT_EQ(assembler.crLfCount(), 0);
        EXPECT_TRUE(assembler.receivedBytes().empty() && assembler.line1().empty() && assembler.line2().empty());
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < kReply.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(assemble(assembler, kReply, everyByte), 1234.5) << "byte by byte";
}

TEST(HiokiReplyAssemblerTest, TheValueStandsAfterTheFirstBracket) {
    const double nan = std::nan("");
    // Whitespace is removed before parsing, so " [ 12 , 3" reads 12. "[1e3]" has no comma and
    // gives NaN, while "[1e3,x" gives 1000. The texts nan and inf parse as NaN and infinity.
    const std::pair<const char*, double> cases[] = {
        {"MEAS [1234.5,lx]", 1234.5}, {" [ 12 , 3", 12},     {"[abc,", nan},    {"no bracket", nan},
        {"[1[2", 1},                  {"[1e3]", nan},        {"[1e3,x", 1000},  {"[-0.5,", -0.5},
        {"[\xE2\x80\x83" "7,", 7},    {"[nan,", nan},        {"[,", nan},       {"[inf,", INFINITY},
    };
    for (auto [reply, expected] : cases) {
        const double value = HiokiReplyAssembler::value(HiokiReplyAssembler::valueText(HiokiReplyAssembler::removingWhiteSpace(reply)));
        // NaN is checked with isnan because NaN never compares equal to itself.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value)) << reply;
        } else {
            EXPECT_EQ(value, expected) << reply;
        }
    }
}

TEST(HiokiReplyAssemblerTest, ANotificationThatEndsLineOneAndCarriesLineTwoCompletesAtOnce) {
    HiokiReplyAssembler assembler;
    EXPECT_EQ(assembler.append(bytes("MEAS [5")), Result::waiting);
    // One chunk that ends line one and carries all of line two completes at once. The reply is
    // kept without spaces or CR LF, as "MEAS[5,lx]RANGE[AUTO]".
    EXPECT_EQ(assembler.append(bytes(",lx]\r\nRANGE [AUTO]\r\n")), Result::complete);
    EXPECT_EQ(assembler.reply(), "MEAS[5,lx]RANGE[AUTO]");
    // After a completion, the count restarts: one line of the next reply gives a count of 1 and
    // waits.
    EXPECT_EQ(assembler.append(bytes("MEAS [6,lx]\r\n")), Result::waiting);
    EXPECT_EQ(assembler.crLfCount(), 1);
    EXPECT_EQ(assembler.append(bytes("END\r\n")), Result::complete);
    EXPECT_EQ(assembler.reply(), "MEAS[6,lx]END") << "the second reply is read on its own";
}

TEST(HiokiReplyAssemblerTest, BytesThatNeverDecodeAndEndlessRepliesAreDropped) {
    HiokiReplyAssembler assembler;
    // An incomplete character at the end of a chunk waits. A byte that can never continue it drops
    // everything received.
    EXPECT_EQ(assembler.append(Bytes{'[', '1', 0xE2, 0x82}), Result::waiting) << "a character still arriving";
    EXPECT_EQ(assembler.append(Bytes{0xFF}), Result::dropped);
    EXPECT_EQ(assembler.dropReason(), "bytes that are not UTF-8 text");
    EXPECT_TRUE(assembler.receivedBytes().empty());
    for (const Bytes& invalid : {Bytes{0xC0, 0x80}, Bytes{0xED, 0xA0, 0x80}, Bytes{0xF4, 0x90, 0x80, 0x80}, Bytes{0x80}}) {
        EXPECT_EQ(assembler.append(invalid), Result::dropped) << "overlong, surrogate, beyond U+10FFFF, lone continuation";
    }
    // A peer that never ends its line cannot make the buffers grow without end.
    Result last = Result::waiting;
    // 20-byte chunks with no CR LF are fed until the first drop, for at most 1000 chunks. The drop
    // must come, and what stays buffered must fit within MAX_REPLY_BYTES.
    for (int i = 0; i < 1000 && last != Result::dropped; ++i) last = assembler.append(Bytes(20, 'x'));
    EXPECT_EQ(last, Result::dropped);
    EXPECT_LE(assembler.line1().size() + assembler.line2().size(), HiokiReplyAssembler::MAX_REPLY_BYTES);
    // After a drop the assembler takes the next reply from scratch.
    EXPECT_EQ(assemble(assembler, kReply, {3}), 1234.5) << "and the next reply is read again";
}

// A stand-in for the developer screen: what it does on a status change, as the screen does.
class ScreenStandIn : public HiokiServiceDelegate {
public:
    // Each status the service reports, in order.
    std::vector<BleStatus> seen;
    void bleStatusChanged() override {
        auto& meter = HiokiBluetoothService::shared();
        seen.push_back(meter.status);
        // On CONNECTED it writes the first query, and on DISCONNECTED it clears the core's
        // reference. The service tests rely on both.
        if (meter.status == BleStatus::CONNECTED) meter.send(HiokiBluetoothService::READ_LUX_CMD);
        if (meter.status == BleStatus::DISCONNECTED) Core::shared().refLux = std::nullopt;
    }
};

class HiokiServiceTest : public ::testing::Test {
protected:
    HiokiServiceTest() {
        bluetooth::Radio::shared().setState(bluetooth::ManagerState::poweredOn);
        meter = std::make_shared<bluetooth::LuxMeterSimulator>(500);
        bluetooth::Radio::shared().addDevice(meter);
        service().delegate = screen;
        env.drain();
    }

    static HiokiBluetoothService& service() { return HiokiBluetoothService::shared(); }
    static std::optional<double> refLux() { return Core::shared().refLux; }

    // A toggle with no switch value from the starting status scans, and the drain lets discovery
    // and connection finish. The ASSERT returns only from this helper, so callers go on after a
    // failure.
    void connect() {
        service().toggle(std::nullopt);
        env.drain();
        ASSERT_EQ(service().status, BleStatus::CONNECTED);
    }

    test::TestEnvironment env;
    std::shared_ptr<ScreenStandIn> screen = std::make_shared<ScreenStandIn>();
    std::shared_ptr<bluetooth::LuxMeterSimulator> meter;
};

TEST_F(HiokiServiceTest, TheMeterIsFoundConnectedAndPolledWithOneQueryPerReply) {
    connect();
    // Only two statuses are reported: stopping the scan after connecting does not report a new
    // status.
    EXPECT_EQ(screen->seen, (std::vector{BleStatus::SCANNING, BleStatus::CONNECTED}))
        << "the scan stops with the status still CONNECTED";
    EXPECT_FALSE(service().centralManager->isScanning());
    EXPECT_EQ(meter->queriesReceived(), 1u);
    EXPECT_FALSE(refLux());
    env.advanceBy(meter->replyDelay());
    EXPECT_EQ(refLux(), 500.0);
    EXPECT_EQ(meter->queriesReceived(), 2u) << "the next query at once";
    meter->setLux(1234.5);
    // Each reply triggers exactly one new query: 2 after the first reply, plus 10 more after ten
    // reply delays, gives 12.
    env.advanceBy(meter->replyDelay() * 10);
    EXPECT_EQ(refLux(), 1234.5);
    EXPECT_EQ(meter->queriesReceived(), 12u) << "one query per reply, no more";
    for (const char* line : {"BLE | Scanning for peripherals...", "BLE | Did connect to peripheral",
                             "BLE | Discovered HIOKI BLE service", "BLE | Connected ✅", "BLE | Stopping scan"}) {
        EXPECT_TRUE(env.logged(line)) << line;
    }
}

TEST_F(HiokiServiceTest, ToggleActsByStatusAndSwitch) {
    struct Case {
        BleStatus status;
        std::optional<bool> on;
        const char* expected;  // scan, stop, cancel, settings or nothing
    };
    // The expected action depends on status and switch together. With no switch value, the action
    // flips the current state. A missing permission always opens the settings.
    const Case cases[] = {
        {BleStatus::SCANNING, true, "nothing"},          {BleStatus::SCANNING, false, "stop"},
        {BleStatus::SCANNING, std::nullopt, "stop"},     {BleStatus::CONNECTED, true, "nothing"},
        {BleStatus::CONNECTED, false, "cancel"},         {BleStatus::CONNECTED, std::nullopt, "cancel"},
        {BleStatus::DISCONNECTED, true, "scan"},         {BleStatus::DISCONNECTED, false, "nothing"},
        {BleStatus::DISCONNECTED, std::nullopt, "scan"}, {BleStatus::BT_OFF, true, "scan"},
        {BleStatus::BT_OFF, false, "nothing"},           {BleStatus::BT_OFF, std::nullopt, "scan"},
        {BleStatus::NO_BT_PERMISSIONS, true, "settings"}, {BleStatus::NO_BT_PERMISSIONS, false, "settings"},
        {BleStatus::NO_BT_PERMISSIONS, std::nullopt, "settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.status) << " " << (c.on ? (*c.on ? "true" : "false") : "none"));
        // Each case starts from a relaunched environment, with the radio on and the meter
        // re-added.
        env.relaunch();
        bluetooth::Radio::shared().setState(bluetooth::ManagerState::poweredOn);
        bluetooth::Radio::shared().addDevice(meter);
        auto& fresh = service();
        fresh.delegate = screen;
        env.drain();
        if (c.status == BleStatus::CONNECTED) {
            connect();
        } else {
            bluetooth::Radio::shared().removeDevice(*meter);  // nothing to find: a scan goes on
            if (c.status == BleStatus::SCANNING) fresh.startScan();
            env.drain();
        }
        // The status is overwritten after setup, so the toggle acts on the case's status even
        // where the radio alone would report another.
        fresh.status = c.status;
        const auto opened = ui::Application::shared().openedURLs().size();
        fresh.toggle(c.on);
        env.drain();
        const std::string expected = c.expected;
        // A scan still runs after "nothing" in SCANNING, because that case's own scan continues.
        EXPECT_EQ(fresh.centralManager->isScanning(), expected == "scan" || (c.status == BleStatus::SCANNING && expected == "nothing"));
        // A connection survives only a CONNECTED case that is not cancelled. The URL count is
        // taken as a difference from before the toggle.
        EXPECT_EQ(meter->connectionCount(), c.status == BleStatus::CONNECTED && expected != "cancel" ? 1u : 0u);
        EXPECT_EQ(ui::Application::shared().openedURLs().size() - opened, expected == "settings" ? 1u : 0u);
        if (expected == "settings") {
            EXPECT_EQ(ui::Application::shared().openedURLs().back(), "App-Prefs:");
        }
        // The meter leaves the radio before the next case adds it again.
        bluetooth::Radio::shared().removeDevice(*meter);
    }
}

TEST_F(HiokiServiceTest, AScanReportsWhyItCannotStart) {
    // Authorization is checked before power: denied or undetermined access gives NO_BT_PERMISSIONS
    // even with the radio on. A radio that is off or unsupported gives BT_OFF.
    const std::tuple<bluetooth::Authorization, bluetooth::ManagerState, BleStatus> cases[] = {
        {bluetooth::Authorization::denied, bluetooth::ManagerState::poweredOn, BleStatus::NO_BT_PERMISSIONS},
        {bluetooth::Authorization::notDetermined, bluetooth::ManagerState::poweredOn, BleStatus::NO_BT_PERMISSIONS},
        {bluetooth::Authorization::allowedAlways, bluetooth::ManagerState::poweredOff, BleStatus::BT_OFF},
        {bluetooth::Authorization::allowedAlways, bluetooth::ManagerState::unsupported, BleStatus::BT_OFF},
        {bluetooth::Authorization::allowedAlways, bluetooth::ManagerState::poweredOn, BleStatus::SCANNING},
    };
    for (const auto& [authorization, state, expected] : cases) {
        bluetooth::Radio::shared().setAuthorization(authorization);
        bluetooth::Radio::shared().setState(state);
        env.drain();
        screen->seen.clear();
        service().startScan();
        EXPECT_EQ(service().status, expected);
        // Exactly one status report reaches the delegate per attempt, whether the scan started or
        // not.
        EXPECT_EQ(screen->seen, std::vector{expected}) << "the screen is told in every case";
        // Stopped between cases so the next attempt starts from no scan.
        service().stopScan();
        env.drain();
    }
}

TEST_F(HiokiServiceTest, ALostLinkClearsTheReadingAndNothingStartsByItself) {
    connect();
    env.advanceBy(meter->replyDelay());
    ASSERT_EQ(refLux(), 500.0);
    // Replies now arrive in 7-byte pieces. Stopping 0.01 s short of the next reply leaves a
    // hand-sent half reply as the only bytes buffered when the link drops.
    meter->setReplyChunkSize(7);
    env.advanceBy(meter->replyDelay() - 0.01);
    env.drain();
    meter->send("MEAS [9");  // half a reply in the buffers
    env.drain();
    meter->dropConnections();
    env.drain();
    EXPECT_EQ(service().status, BleStatus::DISCONNECTED);
    EXPECT_FALSE(refLux()) << "the screen clears the reference";
    // The drop empties the assembler, and the peripheral object is kept. Five quiet seconds show
    // that no scan or connection starts again.
    EXPECT_EQ(service().reply.crLfCount(), 0);
    EXPECT_TRUE(service().reply.line1().empty());
    EXPECT_TRUE(service().peripheral) << "the peripheral is kept";
    env.advanceBy(5);
    EXPECT_FALSE(service().centralManager->isScanning()) << "no rescan by itself";
    EXPECT_EQ(meter->connectionCount(), 0u);
}

TEST_F(HiokiServiceTest, BluetoothSwitchedOffClearsTheReadingAndTheHalfReply) {
    connect();
    env.advanceBy(meter->replyDelay());
    ASSERT_EQ(refLux(), 500.0);
    // With answers off, only the hand-sent bytes arrive: one full line plus part of the next,
    // hence a count of 1.
    meter->setResponding(false);
    meter->send("MEAS [777,lx]\r\nRANG");
    env.drain();
    ASSERT_EQ(service().reply.crLfCount(), 1);
    bluetooth::Radio::shared().setState(bluetooth::ManagerState::poweredOff);
    env.drain();
    EXPECT_EQ(service().status, BleStatus::BT_OFF);
    EXPECT_FALSE(refLux()) << "no stale reading stays the reference";
    EXPECT_EQ(service().reply.crLfCount(), 0);
    EXPECT_TRUE(service().reply.line2().empty());

    // On again, the operator connects; the first reply is read on its own, not after the stale half.
    bluetooth::Radio::shared().setState(bluetooth::ManagerState::poweredOn);
    env.drain();
    EXPECT_EQ(service().status, BleStatus::BT_OFF) << "a change to powered on starts nothing";
    meter->setResponding(true);
    // With answers back on, a fresh connect reads 500, so no stale half line was prefixed to the
    // first reply.
    connect();
    env.advanceBy(meter->replyDelay());
    EXPECT_EQ(refLux(), 500.0);
}

TEST_F(HiokiServiceTest, WithoutTheScreenTheNextReplyClosesTheLink) {
    connect();
    env.advanceBy(meter->replyDelay());
    ASSERT_EQ(refLux(), 500.0);
    const auto queries = meter->queriesReceived();
    // With the delegate's owner gone, the next reply is not applied. No query follows, and the
    // link closes to DISCONNECTED.
    screen.reset();
    meter->setLux(42);
    env.advanceBy(meter->replyDelay());
    EXPECT_EQ(refLux(), 500.0) << "the reading is left as it was";
    EXPECT_EQ(meter->queriesReceived(), queries) << "no new query";
    EXPECT_EQ(meter->connectionCount(), 0u);
    EXPECT_EQ(service().status, BleStatus::DISCONNECTED);
}

TEST_F(HiokiServiceTest, OnlyTheConnectedMeterFeedsTheReading) {
    // A second meter at 9000 lx is in range before connecting. Three reply delays let the polled
    // meter's replies settle.
    auto second = std::make_shared<bluetooth::LuxMeterSimulator>(9000);
    bluetooth::Radio::shared().addDevice(second);
    connect();
    env.advanceBy(meter->replyDelay() * 3);
    // Both were discovered and connected; the last one discovered is the one polled.
    ASSERT_EQ(&service().peripheral->device(), second.get());
    EXPECT_EQ(refLux(), 9000.0);
    // One full reply and then a half reply from the meter that is not polled: neither may reach
    // the reference or the polled meter's buffers.
    meter->send(bluetooth::LuxMeterSimulator::reply(1));
    meter->send("MEAS [");
    env.advanceBy(meter->replyDelay());
    EXPECT_EQ(refLux(), 9000.0) << "the other meter's bytes neither set nor garble the reading";
    EXPECT_TRUE(env.logged("BLE | Ignored a notification of a peripheral that is not the connected meter"));
}

TEST_F(HiokiServiceTest, GarbageFromTheMeterIsDroppedAndPollingGoesOn) {
    connect();
    meter->setResponding(false);
    // The invalid bytes are dropped with the start of the reply, and the drop is logged.
    meter->send("MEAS [12\xFF\xFE");
    env.drain();
    EXPECT_TRUE(env.logged("BLE | Dropped bytes that are not UTF-8 text"));
    // The remainder still ends both lines, so a reply completes. Its text yields no number, so the
    // reference becomes a present NaN and not an absent value.
    meter->send(",lx]\r\nRANGE [AUTO,OK]\r\n");  // the rest of the garbled reply
    env.drain();
    EXPECT_TRUE(refLux() && std::isnan(*refLux())) << "a garbled reply reads as no number";
    meter->setResponding(true);
    env.advanceBy(meter->replyDelay());
    // The garbled reply still triggered the next query, so polling gives 500 once answers resume.
    EXPECT_EQ(refLux(), 500.0) << "its reply asked for the next one";
}

TEST_F(HiokiServiceTest, DiscoveryProblemsAreOnlyReported) {
    // A meter that refuses connections: after the manager's failure time, the failure is logged
    // and the service is back to scanning.
    meter->setAcceptsConnections(false);
    service().toggle(std::nullopt);
    env.advanceBy(bluetooth::CentralManager::CONNECT_FAILURE_SECONDS);
    EXPECT_TRUE(env.logged("BLE | Manager failed to connect"));
    EXPECT_EQ(service().status, BleStatus::SCANNING) << "scanning again";
    EXPECT_TRUE(service().centralManager->isScanning());

    meter->setAcceptsConnections(true);
    meter->setServiceDiscoveryError(bluetooth::Error{1, "boom"});
    // Restarting the scan lets the new discovery error apply to a fresh connection.
    service().stopScan();
    service().startScan();
    env.advanceBy(bluetooth::CentralManager::CONNECT_FAILURE_SECONDS);
    EXPECT_TRUE(env.logged("BLE | Unknown error discovering services")) << "no list with the error";
    EXPECT_EQ(service().status, BleStatus::SCANNING);

    // A device that offers the meter's service UUID with no characteristics is logged and never
    // reaches CONNECTED.
    auto empty = std::make_shared<bluetooth::SimulatedDevice>(
        "EMPTY", std::vector<bluetooth::SimulatedDevice::ServiceSpec>{
                     {bluetooth::UUID(HiokiBluetoothService::HIOKI_BLE_SERVICE_UUID), {}}});
    bluetooth::Radio::shared().removeDevice(*meter);
    bluetooth::Radio::shared().addDevice(empty);
    env.drain();
    EXPECT_TRUE(env.logged("BLE | no characteristics"));
    EXPECT_NE(service().status, BleStatus::CONNECTED);
}

}  // namespace
}  // namespace vantelo
