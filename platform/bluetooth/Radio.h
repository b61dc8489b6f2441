#pragma once
// The simulated Bluetooth radio every central manager works on: whether it is powered on, the
// application's permission, and the devices in range. Shared, reset between tests. A Linux
// machine without a phone's radio starts "unsupported" with nothing in range; tests and the
// program (--lux-meter-sim) power it on and put devices in range. Main thread only.
#include <memory>
#include <vector>

#include "platform/bluetooth/BluetoothTypes.h"

namespace bluetooth {

class CentralManager;
class SimulatedDevice;

class Radio {
public:
    static Radio& shared();

    Radio() = default;
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    ManagerState state() const { return state_; }
    // Every central manager reports the new state later. Leaving powered-on stops their scans and
    // ends their connections without a disconnection report, as the phone does.
    void setState(ManagerState state);
    Authorization authorization() const { return authorization_; }
    void setAuthorization(Authorization authorization) { authorization_ = authorization; }

    // A device comes into range (advertising); scanning centrals discover it.
    void addDevice(std::shared_ptr<SimulatedDevice> device);
    // A device leaves range; its connections drop.
    void removeDevice(const SimulatedDevice& device);
    const std::vector<std::shared_ptr<SimulatedDevice>>& devices() const { return devices_; }
    bool isInRange(const SimulatedDevice& device) const;

    void attach(const std::shared_ptr<CentralManager>& central);

private:
    template <typename Each>
    void forEachCentral(Each each);

    ManagerState state_ = ManagerState::unsupported;
    Authorization authorization_ = Authorization::allowedAlways;
    std::vector<std::shared_ptr<SimulatedDevice>> devices_;
    std::vector<std::weak_ptr<CentralManager>> centrals_;
};

}  // namespace bluetooth
