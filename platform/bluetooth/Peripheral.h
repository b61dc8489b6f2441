#pragma once
// A remote peripheral as a central sees it: its services and characteristics once discovered,
// writes and notifications. Every answer reaches the delegate (held weakly) later, on the main
// queue, never inside the call that asked. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/bluetooth/PeripheralDelegate.h"
#include "platform/bluetooth/Service.h"
#include "platform/bluetooth/UUID.h"

namespace bluetooth {

class CentralManager;
class SimulatedDevice;

class Peripheral : public std::enable_shared_from_this<Peripheral> {
public:
    Peripheral(std::shared_ptr<SimulatedDevice> device, std::weak_ptr<CentralManager> manager);
    Peripheral(const Peripheral&) = delete;
    Peripheral& operator=(const Peripheral&) = delete;

    const std::string& identifier() const;
    const std::string& name() const;
    PeripheralState state() const { return state_; }
    // "<Peripheral IDENTIFIER name = NAME, state = connected>", for diagnostic lines.
    std::string description() const;

    std::shared_ptr<PeripheralDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PeripheralDelegate> delegate) { delegate_ = std::move(delegate); }

    // None until a service discovery finished.
    const std::optional<std::vector<std::shared_ptr<Service>>>& services() const { return services_; }

    // None discovers every service (every characteristic).
    void discoverServices(std::optional<std::vector<UUID>> serviceUUIDs);
    void discoverCharacteristics(std::optional<std::vector<UUID>> characteristicUUIDs, Service& service);
    void setNotifyValue(bool enabled, Characteristic& characteristic);
    void writeValue(const Data& data, Characteristic& characteristic, WriteType type);

    // The platform's side: the connection's state and the device's notifications.
    void setState(PeripheralState state);
    SimulatedDevice& device() const { return *device_; }
    void deliverNotification(const UUID& characteristic, const Data& bytes);
    // The device ended the connection: its central reports the disconnection (a central that is
    // gone reports nothing).
    void connectionLost();

private:
    std::shared_ptr<Characteristic> findCharacteristic(const Characteristic& characteristic) const;

    std::shared_ptr<SimulatedDevice> device_;
    std::weak_ptr<CentralManager> manager_;
    std::weak_ptr<PeripheralDelegate> delegate_;
    PeripheralState state_ = PeripheralState::disconnected;
    std::optional<std::vector<std::shared_ptr<Service>>> services_;
};

}  // namespace bluetooth
