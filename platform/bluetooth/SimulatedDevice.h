#pragma once
// A Bluetooth LE peripheral device in the simulated radio's range: its name, the services and
// characteristics it offers, what it does with a write (a subclass answers), and the notifications
// it sends to the centrals connected to it. Tests and the program's lux-meter simulator build on
// it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/bluetooth/UUID.h"

namespace bluetooth {

class Peripheral;

class SimulatedDevice : public std::enable_shared_from_this<SimulatedDevice> {
public:
    struct ServiceSpec {
        UUID uuid;
        std::vector<UUID> characteristics;
    };

    SimulatedDevice(std::string name, std::vector<ServiceSpec> services);
    virtual ~SimulatedDevice() = default;
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    const std::string& identifier() const { return identifier_; }
    const std::string& name() const { return name_; }
    const std::vector<ServiceSpec>& services() const { return services_; }

    // A device that refuses connections makes every attempt fail.
    bool acceptsConnections() const { return acceptsConnections_; }
    void setAcceptsConnections(bool accepts) { acceptsConnections_ = accepts; }
    // An error that every service discovery reports instead of the services.
    const std::optional<Error>& serviceDiscoveryError() const { return serviceDiscoveryError_; }
    void setServiceDiscoveryError(std::optional<Error> error) { serviceDiscoveryError_ = std::move(error); }

    // A central wrote `bytes` to `characteristic`; the result is the write's error, if any.
    virtual std::optional<Error> didReceiveWrite(const UUID& characteristic, const Data& bytes);

    // Sends one notification of `characteristic` to every connected central that subscribed.
    void notify(const UUID& characteristic, const Data& bytes);
    // Ends every connection from the device's side (switched off, out of range): the centrals
    // report the disconnection.
    void dropConnections();
    std::size_t connectionCount() const;

    // The centrals' side.
    void link(const std::shared_ptr<Peripheral>& peripheral);
    void unlink(const Peripheral* peripheral);

private:
    std::string identifier_;
    std::string name_;
    std::vector<ServiceSpec> services_;
    bool acceptsConnections_ = true;
    std::optional<Error> serviceDiscoveryError_;
    std::vector<std::weak_ptr<Peripheral>> links_;
};

}  // namespace bluetooth
