#pragma once
// The Bluetooth LE central: scans for peripherals that advertise a service, connects to them and
// cancels connections. It works on the simulated radio (Radio): there is no radio backend on
// Linux. Made with its delegate (held weakly), it reports its state once, later, as the phone
// does after creating one; every other answer also arrives later on the main queue. Main thread
// only.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/bluetooth/CentralManagerDelegate.h"
#include "platform/bluetooth/UUID.h"

namespace bluetooth {

class Peripheral;
class SimulatedDevice;

class CentralManager : public std::enable_shared_from_this<CentralManager> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // How long a connection to a device that refuses it, or is out of range, takes to fail.
    static constexpr double CONNECT_FAILURE_SECONDS = 1.0;

    static std::shared_ptr<CentralManager> make(std::weak_ptr<CentralManagerDelegate> delegate);
    CentralManager(Passkey, std::weak_ptr<CentralManagerDelegate> delegate);
    CentralManager(const CentralManager&) = delete;
    CentralManager& operator=(const CentralManager&) = delete;

    ManagerState state() const;
    // The application's Bluetooth permission.
    static Authorization authorization();
    bool isScanning() const { return scanning_; }

    // Reports each matching peripheral in range once per scan, also those that come into range
    // while it scans. Ignored (with a diagnostic line) unless the radio is powered on.
    void scanForPeripherals(std::optional<std::vector<UUID>> serviceUUIDs);
    void stopScan();
    void connect(const std::shared_ptr<Peripheral>& peripheral);
    // Also cancels a connection that is being made; reports the disconnection when there was one.
    void cancelPeripheralConnection(const std::shared_ptr<Peripheral>& peripheral);

    // The radio's side.
    void radioStateChanged();
    void deviceAppeared(const std::shared_ptr<SimulatedDevice>& device);
    void connectionLost(const std::shared_ptr<Peripheral>& peripheral);

private:
    std::shared_ptr<Peripheral> peripheralFor(const std::shared_ptr<SimulatedDevice>& device);
    bool matches(const SimulatedDevice& device) const;
    template <typename Call>
    void later(Call call);

    std::weak_ptr<CentralManagerDelegate> delegate_;
    bool scanning_ = false;
    std::optional<std::vector<UUID>> filter_;
    std::vector<const SimulatedDevice*> reported_;
    // One peripheral object per device, as the phone hands out the same object again.
    std::map<const SimulatedDevice*, std::shared_ptr<Peripheral>> peripherals_;
};

}  // namespace bluetooth
