/*
 * Gives each simulated device a generated identifier and keeps weak links to the peripherals that
 * centrals made for it. Notifications and dropped connections are passed on through these links.
 */
#include "platform/bluetooth/SimulatedDevice.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/bluetooth/Peripheral.h"

namespace bluetooth {
namespace {

std::string nextIdentifier() {
    // One counter serves every device and only grows, so each device in a run gets its own
    // identifier; the first ends in 000000000001.
    static unsigned counter = 0;
    char text[40];
    std::snprintf(text, sizeof text, "5E1A0000-0000-4000-8000-%012X", ++counter);
    return text;
}

}  // namespace

SimulatedDevice::SimulatedDevice(std::string name, std::vector<ServiceSpec> services)
    : identifier_(nextIdentifier()), name_(std::move(name)), services_(std::move(services)) {}

std::optional<Error> SimulatedDevice::didReceiveWrite(const UUID&, const Data&) { return std::nullopt; }

void SimulatedDevice::notify(const UUID& characteristic, const Data& bytes) {
    // A copy is walked, so links changed by a peripheral during delivery do not disturb the loop.
    for (const auto& weak : std::vector(links_)) {
        if (auto peripheral = weak.lock()) peripheral->deliverNotification(characteristic, bytes);
    }
}

void SimulatedDevice::dropConnections() {
    auto links = std::exchange(links_, {});
    for (const auto& weak : links) {
        auto peripheral = weak.lock();
        if (!peripheral) continue;
        peripheral->connectionLost();
    }
}

std::size_t SimulatedDevice::connectionCount() const {
    return static_cast<std::size_t>(std::count_if(links_.begin(), links_.end(), [](const auto& weak) {
        auto peripheral = weak.lock();
        return peripheral && peripheral->state() == PeripheralState::connected;
    }));
}

void SimulatedDevice::link(const std::shared_ptr<Peripheral>& peripheral) {
    // Unlinking first keeps at most one link per peripheral and also prunes links whose peripheral
    // is gone.
    unlink(peripheral.get());
    links_.push_back(peripheral);
}

void SimulatedDevice::unlink(const Peripheral* peripheral) {
    std::erase_if(links_, [peripheral](const auto& weak) {
        auto alive = weak.lock();
        return !alive || alive.get() == peripheral;
    });
}

}  // namespace bluetooth
