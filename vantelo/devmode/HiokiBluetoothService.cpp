/*
 * Drives the lux meter's link through the platform's Bluetooth callbacks. A scan asks for the
 * meter's service, a discovery connects, service and characteristic discovery end in a
 * subscription, and each notification is fed to the reply assembler. `status` is the state the
 * screen sees: `tellDelegate` reports changes to it, and `title` turns it into the button text. A
 * complete reply becomes `Core::shared().refLux` and sends the next query, so readings keep coming
 * while the meter stays linked and the delegate lives.
 */
#include "vantelo/devmode/HiokiBluetoothService.h"

#include "platform/bluetooth/Service.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Application.h"
#include "vantelo/measure/Core.h"

namespace vantelo {
namespace {

void logLine(const std::string& text) { foundation::log("BLE | " + text); }

// An absent error reads as "N/A" in the log, so the message always has text after the colon.
std::string errorText(const std::optional<bluetooth::Error>& error) {
    return error ? error->description : "N/A";
}

}  // namespace

// The central manager is made only after the shared pointer exists, because it is handed the
// service itself as its delegate, and a constructor has no shared pointer to itself yet.
std::shared_ptr<HiokiBluetoothService> HiokiBluetoothService::make() {
    auto service = std::make_shared<HiokiBluetoothService>();
    service->centralManager = bluetooth::CentralManager::make(service);
    return service;
}

namespace {

// A function-local static, built by `make` on its first use; `shared` and `sharedPointer` both
// read this one holder, so they reach the same service.
foundation::SharedInstance<HiokiBluetoothService>& hiokiServiceInstance() {
    static foundation::SharedInstance<HiokiBluetoothService> shared(&HiokiBluetoothService::make);
    return shared;
}

}  // namespace

HiokiBluetoothService& HiokiBluetoothService::shared() { return hiokiServiceInstance().get(); }

std::shared_ptr<HiokiBluetoothService> HiokiBluetoothService::sharedPointer() { return hiokiServiceInstance().pointer(); }

// Every enumerator returns inside the switch; the final return is reached only if `status` holds a
// value outside them.
std::string HiokiBluetoothService::title(BleStatus status) {
    switch (status) {
        case BleStatus::SCANNING: return "Scanning...";
        case BleStatus::CONNECTED: return "HIOKI ✅";
        case BleStatus::DISCONNECTED: return "Connect HIOKI";
        case BleStatus::NO_BT_PERMISSIONS: return "No BT Permission";
        case BleStatus::BT_OFF: return "BT is off ⚠️";
    }
    return "Connect HIOKI";
}

void HiokiBluetoothService::tellDelegate() {
    // The delegate is weak: once the developer screen is destroyed, `lock` fails and nobody is
    // told.
    if (auto alive = delegate.lock()) alive->bleStatusChanged();
}

void HiokiBluetoothService::startScan() {
    logLine("Scanning for peripherals...");
    // Permission is checked before power: without permission the result is NO_BT_PERMISSIONS even
    // while Bluetooth is off. Each branch sets the status, and the delegate is told once at the
    // end.
    if (bluetooth::CentralManager::authorization() != bluetooth::Authorization::allowedAlways) {
        status = BleStatus::NO_BT_PERMISSIONS;
    } else if (centralManager->state() != bluetooth::ManagerState::poweredOn) {
        status = BleStatus::BT_OFF;
    } else {
        centralManager->scanForPeripherals(std::vector{bluetooth::UUID(HIOKI_BLE_SERVICE_UUID)});
        status = BleStatus::SCANNING;
    }
    tellDelegate();
}

void HiokiBluetoothService::stopScan() {
    centralManager->stopScan();
    logLine("Stopping scan");
    // Leaves a connected meter's status alone and tells nobody. This lets the characteristic
    // discovery call `stopScan` right after connecting without falling back to DISCONNECTED.
    if (status == BleStatus::CONNECTED) return;
    status = BleStatus::DISCONNECTED;
    tellDelegate();
}

void HiokiBluetoothService::send(const std::string& command) {
    if (!peripheral || !settingCharacteristic) {
        logLine("No meter to write to");
        return;
    }
    // The command's bytes go out as they are, with nothing added; READ_LUX_CMD already ends in
    // "\r\n".
    peripheral->writeValue(bluetooth::Data(command.begin(), command.end()), *settingCharacteristic,
                           bluetooth::WriteType::withResponse);
}

void HiokiBluetoothService::toggle(std::optional<bool> on) {
    // `on != true` holds for false and for none, and `on != false` holds for true and for none. So
    // toggle(true) does nothing while connected, and toggle(false) does nothing while
    // disconnected.
    switch (status) {
        case BleStatus::SCANNING:
            if (on != true) stopScan();
            break;
        case BleStatus::CONNECTED:
            // Only asks to disconnect; `status` changes when
            // `centralManagerDidDisconnectPeripheral` arrives.
            if (on != true && peripheral) centralManager->cancelPeripheralConnection(peripheral);
            break;
        case BleStatus::DISCONNECTED:
        case BleStatus::BT_OFF:
            if (on != false) startScan();
            break;
        case BleStatus::NO_BT_PERMISSIONS:
            // Without permission, any `on` opens the system settings, since no scan could start.
            ui::Application::shared().open(SETTINGS_URL);
            break;
    }
}

void HiokiBluetoothService::centralManagerDidUpdateState(bluetooth::CentralManager& central) {
    // Powering on changes nothing here; the next scan still waits for `toggle`.
    if (central.state() == bluetooth::ManagerState::poweredOn) return;
    // Switched off, the link is gone without a disconnection report: what it left behind goes as
    // a disconnection's would, so that no stale reading stays the reference and no half reply
    // starts the next one.
    reply.reset();
    Core::shared().refLux = std::nullopt;
    status = BleStatus::BT_OFF;
    tellDelegate();
}

void HiokiBluetoothService::centralManagerDidDiscover(bluetooth::CentralManager&,
                                                      const std::shared_ptr<bluetooth::Peripheral>& discovered,
                                                      const bluetooth::AdvertisementData&, int) {
    logLine("Discovered peripheral: " + discovered->description());
    // Each discovery replaces the remembered meter and connects to it, so notifications from an
    // earlier one are ignored from then on.
    peripheral = discovered;
    centralManager->connect(discovered);
}

void HiokiBluetoothService::centralManagerDidConnect(bluetooth::CentralManager&,
                                                     const std::shared_ptr<bluetooth::Peripheral>& connected) {
    logLine("Did connect to peripheral");
    // Registers this service weakly as the peripheral's delegate, so service, characteristic and
    // value callbacks come back here.
    connected->setDelegate(weak_from_this());
    connected->discoverServices(std::vector{bluetooth::UUID(HIOKI_BLE_SERVICE_UUID)});
}

void HiokiBluetoothService::centralManagerDidFailToConnect(bluetooth::CentralManager&,
                                                           const std::shared_ptr<bluetooth::Peripheral>&,
                                                           const std::optional<bluetooth::Error>&) {
    logLine("Manager failed to connect");
    // Cancels the pending attempt and scans again; `startScan` sets SCANNING, or an error status
    // if permission or power is missing.
    if (peripheral) centralManager->cancelPeripheralConnection(peripheral);
    startScan();
}

void HiokiBluetoothService::centralManagerDidDisconnectPeripheral(bluetooth::CentralManager&,
                                                                  const std::shared_ptr<bluetooth::Peripheral>&,
                                                                  const std::optional<bluetooth::Error>&) {
    // The half reply is dropped so that bytes from the lost link cannot start the next reply;
    // there is no automatic reconnection.
    reply.reset();
    status = BleStatus::DISCONNECTED;
    tellDelegate();
}

void HiokiBluetoothService::peripheralDidDiscoverServices(bluetooth::Peripheral& found,
                                                          const std::optional<bluetooth::Error>& error) {
    // A missing list is checked before the error, so it logs as unknown even when an error is
    // given.
    if (!found.services()) {
        logLine("Unknown error discovering services");
    } else if (error) {
        logLine("Error discovering services: " + error->description);
    } else if (found.services()->empty()) {
        logLine("No services discovered");
    } else {
        for (const auto& service : *found.services()) {
            if (service->uuid().uuidString() != HIOKI_BLE_SERVICE_UUID) continue;
            logLine("Discovered HIOKI BLE service");
            // Asks for all characteristics (none as the filter) of each service matching the
            // meter's UUID; the meter's own one is picked out when they arrive.
            found.discoverCharacteristics(std::nullopt, *service);
        }
    }
}

void HiokiBluetoothService::peripheralDidDiscoverCharacteristicsFor(bluetooth::Peripheral& found,
                                                                    bluetooth::Service& service,
                                                                    const std::optional<bluetooth::Error>& error) {
    if (error) {
        logLine("Peripheral ERROR discovering characteristics: " + error->description);
        return;
    }
    if (!service.characteristics()) return;
    if (service.characteristics()->empty()) {
        logLine("no characteristics");
        return;
    }
    for (const auto& characteristic : *service.characteristics()) {
        if (characteristic->uuid().uuidString() != HIOKI_BLE_CHARACTERISTIC_UUID) continue;
        settingCharacteristic = characteristic;
        // Turning on notification is what makes the meter's replies arrive through
        // `peripheralDidUpdateValueFor`.
        found.setNotifyValue(true, *characteristic);
        logLine("Connected ✅");
        status = BleStatus::CONNECTED;
        tellDelegate();
        // Runs after `status` is already CONNECTED, so `stopScan` only ends scanning and returns
        // early.
        stopScan();
    }
}

void HiokiBluetoothService::peripheralDidWriteValueFor(bluetooth::Peripheral&, bluetooth::Characteristic& characteristic,
                                                       const std::optional<bluetooth::Error>& error) {
    // Successful writes are not logged; only failures are.
    if (!error) return;
    logLine("Peripheral ERROR writing value to characteristic: " + errorText(error) +
            ", characteristic uuid: " + characteristic.uuid().uuidString());
}

void HiokiBluetoothService::peripheralDidUpdateValueFor(bluetooth::Peripheral& sender,
                                                        bluetooth::Characteristic& characteristic,
                                                        const std::optional<bluetooth::Error>&) {
    // Only the meter that was connected last feeds the reading: another meter in range, or one
    // replaced by a later discovery, would mix its bytes into the reply.
    if (&sender != peripheral.get() || &characteristic != settingCharacteristic.get()) {
        logLine("Ignored a notification of a peripheral that is not the connected meter");
        return;
    }
    // A notification without a value adds nothing to the reply.
    if (!characteristic.value()) return;
    switch (reply.append(*characteristic.value())) {
        case HiokiReplyAssembler::Result::waiting:
            return;
        case HiokiReplyAssembler::Result::dropped:
            // The assembler has already emptied its buffers, so the next notification starts a
            // fresh reply.
            logLine("Dropped " + reply.dropReason());
            return;
        case HiokiReplyAssembler::Result::complete:
            handleReply();
            return;
    }
}

void HiokiBluetoothService::handleReply() {
    // When the screen is gone, the meter is disconnected instead of being queried again, which
    // ends the query loop.
    if (delegate.expired()) {
        // The developer screen is gone: nobody shows the reading any more.
        if (peripheral) centralManager->cancelPeripheralConnection(peripheral);
        return;
    }
    // A reply without a readable number stores NaN, not nothing. Sending READ_LUX_CMD again right
    // away keeps one query in flight after every complete reply.
    Core::shared().refLux = HiokiReplyAssembler::value(HiokiReplyAssembler::valueText(reply.reply()));
    send(READ_LUX_CMD);
}

}  // namespace vantelo
