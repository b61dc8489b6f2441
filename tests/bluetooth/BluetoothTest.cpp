// The simulated Bluetooth LE central against simulated devices: when reports arrive, what a scan
// finds, connections that fail or drop, notifications, and what powering off does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/CentralManager.h"
#include "platform/bluetooth/LuxMeterSimulator.h"
#include "platform/bluetooth/Peripheral.h"
#include "platform/bluetooth/Radio.h"
#include "tests/support/TestEnvironment.h"

namespace bluetooth {
namespace {

// Writes down every report, as "event" or "event:detail".
class Recorder : public CentralManagerDelegate, public PeripheralDelegate {
public:
    // Every delegate report in arrival order. Tests compare the whole vector, which is why the
    // fixture and subscribe() clear it before the steps under test.
    std::vector<std::string> events;
    // Each discovered peripheral in report order, with repeats kept, so a test can compare the
    // objects two scans handed out by pointer.
    std::vector<std::shared_ptr<Peripheral>> discovered;
    // The bytes of every notified value joined in order, so a reply the meter splits into several
    // notifications reads as one string.
    std::string received;

    void centralManagerDidUpdateState(CentralManager& central) override {
        events.push_back(std::string("state:") + name(central.state()));
    }
    void centralManagerDidDiscover(CentralManager&, const std::shared_ptr<Peripheral>& peripheral, const AdvertisementData&,
                                   int) override {
        events.push_back("discover:" + peripheral->name());
        discovered.push_back(peripheral);
    }
    void centralManagerDidConnect(CentralManager&, const std::shared_ptr<Peripheral>& peripheral) override {
        events.push_back("connect:" + peripheral->name());
    }
    void centralManagerDidFailToConnect(CentralManager&, const std::shared_ptr<Peripheral>&,
                                        const std::optional<Error>& error) override {
        // The peripheral is not named. Only whether an error came with the failure is recorded,
        // and the connection tests expect ":error" on each failure.
        events.push_back(std::string("fail") + (error ? ":error" : ""));
    }
    void centralManagerDidDisconnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&,
                                               const std::optional<Error>& error) override {
        events.push_back(std::string("disconnect") + (error ? ":error" : ""));
    }
    void peripheralDidDiscoverServices(Peripheral& peripheral, const std::optional<Error>& error) override {
        // A peripheral whose services are not yet known reports a count of 0 instead of being
        // dereferenced.
        events.push_back("services:" + std::to_string(peripheral.services() ? peripheral.services()->size() : 0) +
                         (error ? ":error" : ""));
    }
    void peripheralDidDiscoverCharacteristicsFor(Peripheral&, Service& service, const std::optional<Error>&) override {
        events.push_back("characteristics:" + std::to_string(service.characteristics()->size()));
    }
    void peripheralDidWriteValueFor(Peripheral&, Characteristic&, const std::optional<Error>& error) override {
        events.push_back(std::string("written") + (error ? ":error" : ""));
    }
    void peripheralDidUpdateValueFor(Peripheral&, Characteristic& characteristic, const std::optional<Error>&) override {
        // Appended, never replaced: with a chunk size of 7 the meter's reply arrives in pieces,
        // and only the concatenation is compared.
        received += std::string(characteristic.value()->begin(), characteristic.value()->end());
    }
};

class BluetoothTest : public ::testing::Test {
protected:
    // The radio is powered on and the meter registered before the central exists, so the central's
    // first report is "state:poweredOn". Draining delivers it, and clearing the log lets every
    // test start from no events. The meter is built with 500, and that is the reading its reply
    // carries in the notification test.
    BluetoothTest() {
        Radio::shared().setState(ManagerState::poweredOn);
        meter = std::make_shared<LuxMeterSimulator>(500);
        Radio::shared().addDevice(meter);
        central = CentralManager::make(recorder);
        env.drain();
        recorder->events.clear();
    }

    // Scans, connects to the meter, discovers down to its characteristic and subscribes.
    Characteristic& subscribe() {
        // Filtering on the meter's own service UUID makes the meter the first discovery; at(0)
        // throws if the scan found nothing.
        central->scanForPeripherals(std::vector{UUID(LuxMeterSimulator::SERVICE_UUID)});
        env.drain();
        peripheral = recorder->discovered.at(0);
        // The delegate is set before connecting and discovering, so the service and characteristic
        // reports reach the recorder.
        peripheral->setDelegate(recorder);
        central->connect(peripheral);
        // Each step is drained before the next because the next needs what the previous report
        // brought: a connection before service discovery, and the service list before
        // characteristic discovery.
        env.drain();
        peripheral->discoverServices(std::nullopt);
        env.drain();
        auto& service = *peripheral->services()->at(0);
        peripheral->discoverCharacteristics(std::nullopt, service);
        env.drain();
        auto& characteristic = *service.characteristics()->at(0);
        peripheral->setNotifyValue(true, characteristic);
        // Reports from the setup are dropped, so a test sees only the events its own steps cause.
        recorder->events.clear();
        return characteristic;
    }

    // Virtual time: drain runs whatever is queued, and advanceBy also moves the clock so that
    // timed work comes due.
    vantelo::test::TestEnvironment env;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<LuxMeterSimulator> meter;
    std::shared_ptr<CentralManager> central;
    // Set only by subscribe(), and null in tests that do not call it.
    std::shared_ptr<Peripheral> peripheral;
};

TEST_F(BluetoothTest, ReportsArriveLaterOnTheMainQueue) {
    // A second central on the same recorder. Its state report has to wait for a drain, as the
    // empty log just after creation shows.
    auto another = CentralManager::make(recorder);
    EXPECT_TRUE(recorder->events.empty()) << "the state is reported after creation, not during it";
    env.drain();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"state:poweredOn"});
    recorder->events.clear();
    // A scan with no service filter reports the meter too, but only once the queue is drained.
    central->scanForPeripherals(std::nullopt);
    EXPECT_TRUE(recorder->events.empty());
    env.drain();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"discover:LUX METER"});
}

TEST_F(BluetoothTest, AScanReportsEachMatchingDeviceOnce) {
    auto other = std::make_shared<SimulatedDevice>("THERMOMETER", std::vector<SimulatedDevice::ServiceSpec>{
                                                                      {UUID("180A"), {UUID("2A29")}}});
    Radio::shared().addDevice(other);
    // The expected list shows that this first scan already reports the meter. The second scan
    // reports it again as the same object, and the meter added while scanning brings the third
    // report. The thermometer is never reported.
    central->scanForPeripherals(std::vector{UUID("275ce3d8-b906-4475-8dd7-76af0db742bf")});
    env.drain();
    central->scanForPeripherals(std::vector{UUID(LuxMeterSimulator::SERVICE_UUID)});
    env.drain();
    auto late = std::make_shared<LuxMeterSimulator>(1);
    Radio::shared().addDevice(late);
    env.drain();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"discover:LUX METER", "discover:LUX METER", "discover:LUX METER"}))
        << "once per scan, and the one that came into range";
    ASSERT_EQ(recorder->discovered.size(), 3u);
    EXPECT_EQ(recorder->discovered[0], recorder->discovered[1]) << "the same object for the same device";
    // A different device gives a different object, even with the same name.
    EXPECT_NE(recorder->discovered[0], recorder->discovered[2]);
    central->stopScan();
    // This device is added after stopScan, so it must not be reported.
    Radio::shared().addDevice(std::make_shared<LuxMeterSimulator>(2));
    env.drain();
    EXPECT_EQ(recorder->discovered.size(), 3u) << "nothing after the scan stopped";
}

TEST_F(BluetoothTest, AFailedConnectionIsReported) {
    central->scanForPeripherals(std::nullopt);
    env.drain();
    auto found = recorder->discovered.at(0);
    // A meter that refuses connections makes connect neither succeed nor fail at once: the failure
    // comes only after CONNECT_FAILURE_SECONDS of virtual time.
    meter->setAcceptsConnections(false);
    central->connect(found);
    env.drain();
    EXPECT_EQ(recorder->events.size(), 1u) << "not at once";
    env.advanceBy(CentralManager::CONNECT_FAILURE_SECONDS);
    meter->setAcceptsConnections(true);
    // The meter accepts again but is out of range, so the second attempt must fail by the same
    // timeout, with no drain in between.
    Radio::shared().removeDevice(*meter);
    central->connect(found);
    env.advanceBy(CentralManager::CONNECT_FAILURE_SECONDS);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"discover:LUX METER", "fail:error", "fail:error"}));
    EXPECT_EQ(found->state(), PeripheralState::disconnected);
}

TEST_F(BluetoothTest, NotificationsReachOnlySubscribers) {
    auto& characteristic = subscribe();
    // Replies are cut into 7-byte notifications, which the recorder joins back together.
    meter->setReplyChunkSize(7);
    // A write that is not the query. It is acknowledged like any write but is not counted as a
    // query, so queriesReceived ends at 1.
    peripheral->writeValue(Data{':', 'X'}, characteristic, WriteType::withResponse);
    const std::string query = LuxMeterSimulator::QUERY;
    peripheral->writeValue(Data(query.begin(), query.end()), characteristic, WriteType::withResponse);
    env.drain();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"written", "written"}));
    EXPECT_EQ(meter->queriesReceived(), 1u);
    EXPECT_EQ(recorder->received, "") << "the meter answers after its measuring time";
    // The reply comes only after replyDelay of virtual time, not on the drain that delivered the
    // write reports.
    env.advanceBy(meter->replyDelay());
    EXPECT_EQ(recorder->received, "MEAS [500.0,lx]\r\nRANGE [AUTO,OK]\r\n");

    recorder->received.clear();
    // After unsubscribing, anything the meter sends is not delivered to the recorder.
    peripheral->setNotifyValue(false, characteristic);
    meter->send("ignored");
    env.drain();
    EXPECT_EQ(recorder->received, "");
}

TEST_F(BluetoothTest, DisconnectionsAreReported) {
    subscribe();
    // A drop from the device side is reported as a disconnect with an error.
    meter->dropConnections();
    env.drain();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"disconnect:error"});
    EXPECT_EQ(meter->connectionCount(), 0u);

    central->connect(peripheral);
    env.drain();
    // Cancelling twice while connected gives a single disconnect, and it carries no error because
    // the central asked for it.
    central->cancelPeripheralConnection(peripheral);
    central->cancelPeripheralConnection(peripheral);
    env.drain();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"disconnect:error", "connect:LUX METER", "disconnect"}));
    // Cancelling a peripheral that is already disconnected reports nothing.
    central->cancelPeripheralConnection(peripheral);
    env.drain();
    EXPECT_EQ(recorder->events.size(), 3u) << "nothing to cancel";
}

TEST_F(BluetoothTest, PoweringOffEndsLinksSilently) {
    subscribe();
    // The central is both scanning and connected at the moment the radio goes off.
    central->scanForPeripherals(std::nullopt);
    Radio::shared().setState(ManagerState::poweredOff);
    env.drain();
    // Only the state change is reported: the link ends and the scan stops without any disconnect
    // report.
    EXPECT_EQ(recorder->events, std::vector<std::string>{"state:poweredOff"});
    EXPECT_FALSE(central->isScanning());
    EXPECT_EQ(peripheral->state(), PeripheralState::disconnected);
    EXPECT_EQ(meter->connectionCount(), 0u);
    central->scanForPeripherals(std::nullopt);
    env.drain();
    EXPECT_EQ(recorder->events.size(), 1u) << "no scan while off";
    // A scan requested while off is refused with this log line and produces no report.
    EXPECT_TRUE(env.logged("bluetooth | API misuse: scan while the radio is not powered on"));
}

}  // namespace
}  // namespace bluetooth
