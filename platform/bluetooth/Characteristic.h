#pragma once
// A characteristic of a peripheral's service, as discovered: its UUID, its latest value (none
// until a read or notification brings one) and whether it notifies.
#include <optional>

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/bluetooth/UUID.h"

namespace bluetooth {

class Characteristic {
public:
    explicit Characteristic(UUID uuid) : uuid_(std::move(uuid)) {}
    Characteristic(const Characteristic&) = delete;
    Characteristic& operator=(const Characteristic&) = delete;

    const UUID& uuid() const { return uuid_; }
    const std::optional<Data>& value() const { return value_; }
    bool isNotifying() const { return notifying_; }

    // Set by the peripheral that owns it.
    void setValue(std::optional<Data> value) { value_ = std::move(value); }
    void setNotifying(bool notifying) { notifying_ = notifying; }

private:
    UUID uuid_;
    std::optional<Data> value_;
    bool notifying_ = false;
};

}  // namespace bluetooth
