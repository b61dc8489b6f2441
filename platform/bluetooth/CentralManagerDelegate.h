/*
 * Declares the callbacks a central manager's delegate receives: only the state update must be
 * implemented, while discovery, connection, failed connection and disconnection default to doing
 * nothing, so a delegate overrides just the events it handles.
 */
#pragma once
// What a central manager reports to its delegate (held weakly), always later on the main queue.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/bluetooth/BluetoothTypes.h"

namespace bluetooth {

class CentralManager;
class Peripheral;

using AdvertisementData = std::map<std::string, std::string>;

class CentralManagerDelegate {
public:
    // Virtual so that a delegate destroyed through this base runs its own destructor.
    virtual ~CentralManagerDelegate() = default;
    virtual void centralManagerDidUpdateState(CentralManager& central) = 0;
    virtual void centralManagerDidDiscover(CentralManager&, const std::shared_ptr<Peripheral>&, const AdvertisementData&,
                                           int /*rssi*/) {}
    virtual void centralManagerDidConnect(CentralManager&, const std::shared_ptr<Peripheral>&) {}
    virtual void centralManagerDidFailToConnect(CentralManager&, const std::shared_ptr<Peripheral>&,
                                                const std::optional<Error>&) {}
    virtual void centralManagerDidDisconnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&,
                                                       const std::optional<Error>&) {}
};

}  // namespace bluetooth
