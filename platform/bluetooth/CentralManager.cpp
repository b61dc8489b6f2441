/*
 * Simulates a Bluetooth LE central on top of the shared Radio and its SimulatedDevice list. A scan
 * reports each matching device once, and connect and cancel move a Peripheral through connecting,
 * connected, disconnecting and disconnected. A Peripheral's state changes at once on the caller's
 * side, while each delegate report is queued on the main queue. Most reports recheck that state
 * before acting, so a cancel, a stop or a power loss in between drops the outdated report. The
 * manager holds only a weak pointer to the delegate.
 */
#include "platform/bluetooth/CentralManager.h"

#include <algorithm>

#include "platform/bluetooth/Peripheral.h"
#include "platform/bluetooth/Radio.h"
#include "platform/bluetooth/SimulatedDevice.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"

namespace bluetooth {

std::shared_ptr<CentralManager> CentralManager::make(std::weak_ptr<CentralManagerDelegate> delegate) {
    // make_shared is needed so that weak_from_this works in later and peripheralFor; Passkey keeps
    // construction inside make.
    auto central = std::make_shared<CentralManager>(Passkey{}, std::move(delegate));
    Radio::shared().attach(central);
    // Queues a first state update, like every other report, so the delegate learns the radio state
    // without asking.
    central->radioStateChanged();
    return central;
}

CentralManager::CentralManager(Passkey, std::weak_ptr<CentralManagerDelegate> delegate) : delegate_(std::move(delegate)) {}

ManagerState CentralManager::state() const { return Radio::shared().state(); }

Authorization CentralManager::authorization() { return Radio::shared().authorization(); }

// Every report reaches the delegate on the main queue after the call that caused it, so that a
// delegate may call back into the manager without finding itself inside its own call.
template <typename Call>
void CentralManager::later(Call call) {
    foundation::DispatchQueue::main().async([weak = weak_from_this(), call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->delegate_.lock()) call(*self, *delegate);
    });
}

// A null filter means no service list was given, so every device matches; otherwise one listed
// service UUID is enough.
bool CentralManager::matches(const SimulatedDevice& device) const {
    if (!filter_) return true;
    for (const auto& service : device.services()) {
        if (std::find(filter_->begin(), filter_->end(), service.uuid) != filter_->end()) return true;
    }
    return false;
}

std::shared_ptr<Peripheral> CentralManager::peripheralFor(const std::shared_ptr<SimulatedDevice>& device) {
    // The map is keyed by the device's raw pointer, and operator[] inserts an empty entry that is
    // filled on first sight. Each device therefore keeps one Peripheral across scans and
    // connections.
    auto& known = peripherals_[device.get()];
    if (!known) known = std::make_shared<Peripheral>(device, weak_from_this());
    return known;
}

void CentralManager::scanForPeripherals(std::optional<std::vector<UUID>> serviceUUIDs) {
    if (state() != ManagerState::poweredOn) {
        foundation::log("bluetooth | API misuse: scan while the radio is not powered on");
        return;
    }
    scanning_ = true;
    filter_ = std::move(serviceUUIDs);
    // Clearing the list lets a new scan report devices an earlier scan already reported; the
    // devices present now are reported straight away.
    reported_.clear();
    for (const auto& device : Radio::shared().devices()) deviceAppeared(device);
}

void CentralManager::stopScan() {
    scanning_ = false;
    reported_.clear();
}

void CentralManager::deviceAppeared(const std::shared_ptr<SimulatedDevice>& device) {
    if (!scanning_ || !matches(*device)) return;
    // Each device is reported only once per scan, even if it appears again.
    if (std::find(reported_.begin(), reported_.end(), device.get()) != reported_.end()) return;
    reported_.push_back(device.get());
    auto peripheral = peripheralFor(device);
    later([peripheral](CentralManager& self, CentralManagerDelegate& delegate) {
        // A stopScan or a power loss between queueing and delivery cancels the report. The signal
        // strength is fixed at -50 and the advertisement carries only the local name.
        if (!self.scanning_) return;
        delegate.centralManagerDidDiscover(self, peripheral, {{"kCBAdvDataLocalName", peripheral->name()}}, -50);
    });
}

void CentralManager::connect(const std::shared_ptr<Peripheral>& peripheral) {
    if (!peripheral || state() != ManagerState::poweredOn) {
        foundation::log("bluetooth | API misuse: connect while the radio is not powered on");
        return;
    }
    // Setting connecting right away turns a second connect, made before the outcome is known, into
    // a no-op.
    if (peripheral->state() != PeripheralState::disconnected) return;
    peripheral->setState(PeripheralState::connecting);
    auto& device = peripheral->device();
    if (!Radio::shared().isInRange(device) || !device.acceptsConnections()) {
        // A connection fails only after the radio gave up trying, never at once: a client that
        // tries again on failure then retries at the radio's pace, not in a busy loop.
        foundation::DispatchQueue::main().asyncAfter(CONNECT_FAILURE_SECONDS, [weak = weak_from_this(), peripheral] {
            auto self = weak.lock();
            // A cancel or a power loss in the meantime has moved the peripheral out of connecting,
            // so no failure is reported.
            if (!self || peripheral->state() != PeripheralState::connecting) return;
            peripheral->setState(PeripheralState::disconnected);
            if (auto delegate = self->delegate_.lock()) {
                delegate->centralManagerDidFailToConnect(*self, peripheral, Error{14, "Peer removed pairing information"});
            }
        });
        return;
    }
    later([peripheral](CentralManager& self, CentralManagerDelegate& delegate) {
        // A cancel or a power loss before delivery likewise stops the connection from completing;
        // the device is linked only here, on success.
        if (peripheral->state() != PeripheralState::connecting) return;
        peripheral->setState(PeripheralState::connected);
        peripheral->device().link(peripheral);
        delegate.centralManagerDidConnect(self, peripheral);
    });
}

void CentralManager::cancelPeripheralConnection(const std::shared_ptr<Peripheral>& peripheral) {
    if (!peripheral || peripheral->state() == PeripheralState::disconnected) return;
    // Reported later, with no error, after the device has dropped the link.
    peripheral->setState(PeripheralState::disconnecting);
    later([peripheral](CentralManager& self, CentralManagerDelegate& delegate) {
        if (peripheral->state() != PeripheralState::disconnecting) return;
        peripheral->device().unlink(peripheral.get());
        peripheral->setState(PeripheralState::disconnected);
        delegate.centralManagerDidDisconnectPeripheral(self, peripheral, std::nullopt);
    });
}

void CentralManager::connectionLost(const std::shared_ptr<Peripheral>& peripheral) {
    // Unlike a cancel, the state drops at once, the report carries error 7, and the queued report
    // does not recheck the state.
    peripheral->setState(PeripheralState::disconnected);
    later([peripheral](CentralManager& self, CentralManagerDelegate& delegate) {
        delegate.centralManagerDidDisconnectPeripheral(self, peripheral,
                                                       Error{7, "The specified device has disconnected from us."});
    });
}

void CentralManager::radioStateChanged() {
    if (state() != ManagerState::poweredOn) {
        stopScan();
        // Connected and pending peripherals are dropped silently. Their queued connect, failure
        // and disconnect reports find the state changed and do nothing, so only the state update
        // below reaches the delegate.
        for (auto& [device, peripheral] : peripherals_) {
            if (peripheral->state() == PeripheralState::disconnected) continue;
            peripheral->device().unlink(peripheral.get());
            peripheral->setState(PeripheralState::disconnected);
        }
    }
    // Sent for every change, power-on included; stopScan has cleared scanning by then, so a new
    // scan must be requested.
    later([](CentralManager& self, CentralManagerDelegate& delegate) { delegate.centralManagerDidUpdateState(self); });
}

}  // namespace bluetooth
