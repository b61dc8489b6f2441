/*
 * Carries out a central's requests on a peripheral. Each request first checks that the peripheral
 * is connected and that it knows the object passed in; if not, it logs misuse and returns.
 * Otherwise it posts the work to the main queue. The posted task checks again that the peripheral
 * still exists and is connected before it asks the simulated device and calls the delegate.
 * Notifications from the device take the same route, and moving to disconnected clears every
 * subscription.
 */
#include "platform/bluetooth/Peripheral.h"

#include <algorithm>

#include "platform/bluetooth/CentralManager.h"
#include "platform/bluetooth/SimulatedDevice.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"

namespace bluetooth {
namespace {

// The trailing return covers a value outside the four enumerators handled by the switch.
const char* stateName(PeripheralState state) {
    switch (state) {
        case PeripheralState::disconnected: return "disconnected";
        case PeripheralState::connecting: return "connecting";
        case PeripheralState::connected: return "connected";
        case PeripheralState::disconnecting: return "disconnecting";
    }
    return "disconnected";
}

// An absent filter accepts every UUID; an empty list accepts none.
bool wanted(const std::optional<std::vector<UUID>>& filter, const UUID& uuid) {
    return !filter || std::find(filter->begin(), filter->end(), uuid) != filter->end();
}

}  // namespace

Peripheral::Peripheral(std::shared_ptr<SimulatedDevice> device, std::weak_ptr<CentralManager> manager)
    : device_(std::move(device)), manager_(std::move(manager)) {}

const std::string& Peripheral::identifier() const { return device_->identifier(); }
const std::string& Peripheral::name() const { return device_->name(); }

std::string Peripheral::description() const {
    return "<Peripheral " + identifier() + " name = " + name() + ", state = " + stateName(state_) + ">";
}

void Peripheral::setState(PeripheralState state) {
    state_ = state;
    // Only the move to disconnected clears notifying flags; services and characteristics stay, so
    // services() still lists them after the connection ends.
    if (state == PeripheralState::disconnected && services_) {
        // Subscriptions end with the connection.
        for (auto& service : *services_) {
            if (!service->characteristics()) continue;
            for (auto& characteristic : *service->characteristics()) characteristic->setNotifying(false);
        }
    }
}

void Peripheral::discoverServices(std::optional<std::vector<UUID>> serviceUUIDs) {
    if (state_ != PeripheralState::connected) {
        foundation::log("bluetooth | API misuse: service discovery on a peripheral that is not connected");
        return;
    }
    foundation::DispatchQueue::main().async([weak = weak_from_this(), filter = std::move(serviceUUIDs)] {
        auto self = weak.lock();
        // A connection that ended between the request and this task drops the discovery, and the
        // delegate hears nothing.
        if (!self || self->state_ != PeripheralState::connected) return;
        std::optional<Error> error = self->device_->serviceDiscoveryError();
        // On error services_ keeps its previous value (none before any discovery succeeded). On
        // success it is replaced by new Service objects without characteristics; for example, a
        // device offering A and B with filter [B] yields a single Service B.
        if (!error) {
            std::vector<std::shared_ptr<Service>> found;
            for (const auto& spec : self->device_->services()) {
                if (wanted(filter, spec.uuid)) found.push_back(std::make_shared<Service>(spec.uuid));
            }
            self->services_ = std::move(found);
        }
        if (auto delegate = self->delegate()) delegate->peripheralDidDiscoverServices(*self, error);
    });
}

void Peripheral::discoverCharacteristics(std::optional<std::vector<UUID>> characteristicUUIDs, Service& service) {
    // Matched by address, not UUID: only a Service object from the current list is accepted, and
    // held keeps it alive for the task.
    std::shared_ptr<Service> held;
    if (services_) {
        for (auto& known : *services_) {
            if (known.get() == &service) held = known;
        }
    }
    if (!held || state_ != PeripheralState::connected) {
        foundation::log("bluetooth | API misuse: characteristic discovery for a service this peripheral did not report");
        return;
    }
    foundation::DispatchQueue::main().async([weak = weak_from_this(), held, filter = std::move(characteristicUUIDs)] {
        auto self = weak.lock();
        if (!self || self->state_ != PeripheralState::connected) return;
        std::vector<std::shared_ptr<Characteristic>> found;
        for (const auto& spec : self->device_->services()) {
            // A UUID the device no longer offers leaves found empty, which is reported as a
            // discovery that found none rather than as an error.
            if (spec.uuid != held->uuid()) continue;
            for (const auto& uuid : spec.characteristics) {
                if (wanted(filter, uuid)) found.push_back(std::make_shared<Characteristic>(uuid));
            }
        }
        // Replaces any earlier list with new objects that start not notifying; characteristics
        // from the earlier list are no longer found by findCharacteristic.
        held->setCharacteristics(std::move(found));
        if (auto delegate = self->delegate()) delegate->peripheralDidDiscoverCharacteristicsFor(*self, *held, std::nullopt);
    });
}

// Identity lookup across all discovered services; a characteristic with the same UUID from an
// older discovery does not match.
std::shared_ptr<Characteristic> Peripheral::findCharacteristic(const Characteristic& characteristic) const {
    if (!services_) return nullptr;
    for (const auto& service : *services_) {
        if (!service->characteristics()) continue;
        for (const auto& known : *service->characteristics()) {
            if (known.get() == &characteristic) return known;
        }
    }
    return nullptr;
}

void Peripheral::setNotifyValue(bool enabled, Characteristic& characteristic) {
    if (state_ != PeripheralState::connected || !findCharacteristic(characteristic)) {
        foundation::log("bluetooth | API misuse: notifications of a characteristic that is not connected");
        return;
    }
    // Takes effect at once with no delegate report, unlike the other requests.
    characteristic.setNotifying(enabled);
}

void Peripheral::writeValue(const Data& data, Characteristic& characteristic, WriteType type) {
    auto held = findCharacteristic(characteristic);
    if (state_ != PeripheralState::connected || !held) {
        foundation::log("bluetooth | API misuse: write to a characteristic that is not connected");
        return;
    }
    foundation::DispatchQueue::main().async([weak = weak_from_this(), held, data, type] {
        auto self = weak.lock();
        if (!self || self->state_ != PeripheralState::connected) return;
        auto error = self->device_->didReceiveWrite(held->uuid(), data);
        // Any other write type still reaches the device; only the delegate report is skipped.
        if (type != WriteType::withResponse) return;
        if (auto delegate = self->delegate()) delegate->peripheralDidWriteValueFor(*self, *held, error);
    });
}

void Peripheral::connectionLost() {
    if (state_ == PeripheralState::disconnected) return;
    if (auto manager = manager_.lock()) {
        manager->connectionLost(shared_from_this());
    } else {
        // Without a central the state still goes to disconnected here, which ends the
        // subscriptions.
        setState(PeripheralState::disconnected);
    }
}

void Peripheral::deliverNotification(const UUID& uuid, const Data& bytes) {
    // Checked both here and when the task runs, so a value is dropped if the subscription or the
    // connection ends in between. Each matching characteristic gets its own task, so a UUID
    // present in two services is delivered twice.
    if (state_ != PeripheralState::connected || !services_) return;
    for (const auto& service : *services_) {
        if (!service->characteristics()) continue;
        for (const auto& characteristic : *service->characteristics()) {
            if (characteristic->uuid() != uuid || !characteristic->isNotifying()) continue;
            foundation::DispatchQueue::main().async([weak = weak_from_this(), characteristic, bytes] {
                auto self = weak.lock();
                if (!self || self->state_ != PeripheralState::connected || !characteristic->isNotifying()) return;
                // The value is stored before the delegate is told, so the delegate can read it
                // from the characteristic.
                characteristic->setValue(bytes);
                if (auto delegate = self->delegate()) delegate->peripheralDidUpdateValueFor(*self, *characteristic, std::nullopt);
            });
        }
    }
}

}  // namespace bluetooth
