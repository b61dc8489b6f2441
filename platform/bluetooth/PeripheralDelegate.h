#pragma once
// What a peripheral reports to its delegate (held weakly), always later on the main queue.
#include <optional>

#include "platform/bluetooth/BluetoothTypes.h"

namespace bluetooth {

class Peripheral;
class Service;
class Characteristic;

class PeripheralDelegate {
public:
    virtual ~PeripheralDelegate() = default;
    virtual void peripheralDidDiscoverServices(Peripheral&, const std::optional<Error>&) {}
    virtual void peripheralDidDiscoverCharacteristicsFor(Peripheral&, Service&, const std::optional<Error>&) {}
    virtual void peripheralDidWriteValueFor(Peripheral&, Characteristic&, const std::optional<Error>&) {}
    virtual void peripheralDidUpdateValueFor(Peripheral&, Characteristic&, const std::optional<Error>&) {}
};

}  // namespace bluetooth
