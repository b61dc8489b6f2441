#pragma once
// The lab's lux meter over Bluetooth LE: finds it by its service, connects, subscribes to its
// characteristic, writes the measurement query, assembles the reply and stores its illuminance as
// the engine's reference (`Core::refLux`), then asks again at once, for as long as the meter stays
// connected and the developer screen exists. Nothing starts by itself: no reconnection, no scan
// when Bluetooth comes on. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/bluetooth/CentralManager.h"
#include "platform/bluetooth/CentralManagerDelegate.h"
#include "platform/bluetooth/Peripheral.h"
#include "platform/bluetooth/PeripheralDelegate.h"
#include "vantelo/devmode/HiokiReplyAssembler.h"
#include "vantelo/devmode/HiokiServiceDelegate.h"
#include "vantelo/devmode/ReferenceLuxMeter.h"

namespace vantelo {

enum class BleStatus { SCANNING, CONNECTED, DISCONNECTED, NO_BT_PERMISSIONS, BT_OFF };

class HiokiBluetoothService : public bluetooth::CentralManagerDelegate,
                              public bluetooth::PeripheralDelegate,
                              public ReferenceLuxMeter,
                              public std::enable_shared_from_this<HiokiBluetoothService> {
public:
    // Created on first use with its central manager (which asks for the permission).
    static HiokiBluetoothService& shared();
    static std::shared_ptr<HiokiBluetoothService> sharedPointer();
    static std::shared_ptr<HiokiBluetoothService> make();

    static constexpr const char* HIOKI_BLE_SERVICE_UUID = "275CE3D8-B906-4475-8DD7-76AF0DB742BF";
    static constexpr const char* HIOKI_BLE_CHARACTERISTIC_UUID = "78B028CE-AFFD-4967-AB9E-DC336C8C94E7";
    static constexpr const char* READ_LUX_CMD = ":BLE:QMEAS?\r\n";
    static constexpr int CRLF_COUNT_READ_LUX_CMD = HiokiReplyAssembler::CRLF_COUNT_READ_LUX_CMD;
    static constexpr const char* SETTINGS_URL = "App-Prefs:";

    // The developer screen's button title for `status`.
    static std::string title(BleStatus status);

    void startScan();
    void stopScan();
    // Writes the command's bytes, with response, to the meter's characteristic; nothing before
    // the meter was found.
    void send(const std::string& command);
    // The HIOKI button (none) and the remote HIOKI command (true, false or none).
    void toggle(std::optional<bool> on) override;

    void centralManagerDidUpdateState(bluetooth::CentralManager& central) override;
    void centralManagerDidDiscover(bluetooth::CentralManager&, const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                                   const bluetooth::AdvertisementData&, int rssi) override;
    void centralManagerDidConnect(bluetooth::CentralManager&, const std::shared_ptr<bluetooth::Peripheral>& peripheral) override;
    void centralManagerDidFailToConnect(bluetooth::CentralManager&, const std::shared_ptr<bluetooth::Peripheral>&,
                                        const std::optional<bluetooth::Error>&) override;
    void centralManagerDidDisconnectPeripheral(bluetooth::CentralManager&, const std::shared_ptr<bluetooth::Peripheral>&,
                                               const std::optional<bluetooth::Error>&) override;
    void peripheralDidDiscoverServices(bluetooth::Peripheral& peripheral, const std::optional<bluetooth::Error>& error) override;
    void peripheralDidDiscoverCharacteristicsFor(bluetooth::Peripheral& peripheral, bluetooth::Service& service,
                                                 const std::optional<bluetooth::Error>& error) override;
    void peripheralDidWriteValueFor(bluetooth::Peripheral&, bluetooth::Characteristic& characteristic,
                                    const std::optional<bluetooth::Error>& error) override;
    void peripheralDidUpdateValueFor(bluetooth::Peripheral& peripheral, bluetooth::Characteristic& characteristic,
                                     const std::optional<bluetooth::Error>& error) override;

    std::weak_ptr<HiokiServiceDelegate> delegate;
    BleStatus status = BleStatus::DISCONNECTED;
    std::shared_ptr<bluetooth::CentralManager> centralManager;
    std::shared_ptr<bluetooth::Peripheral> peripheral;  // the last meter discovered
    std::shared_ptr<bluetooth::Characteristic> settingCharacteristic;
    // The reply being received: its line-end count, bytes not yet decoded and its two lines.
    HiokiReplyAssembler reply;

private:
    void setStatus(BleStatus newStatus);
    void tellDelegate();
    void handleReply();
};

}  // namespace vantelo
