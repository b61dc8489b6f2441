/*
 * Runs the shared simulated radio. It keeps the devices in range and weak references to the
 * attached centrals, and turns a state change or a newly added device into calls on every central
 * that is still alive.
 */
#include "platform/bluetooth/Radio.h"

#include <algorithm>

#include "platform/bluetooth/CentralManager.h"
#include "platform/bluetooth/SimulatedDevice.h"
#include "platform/foundation/SharedInstance.h"

namespace bluetooth {

Radio& Radio::shared() {
    static foundation::SharedInstance<Radio> instance([] { return std::make_shared<Radio>(); });
    return instance.get();
}

template <typename Each>
void Radio::forEachCentral(Each each) {
    // Expired centrals are pruned first; then a copy is walked, so a central attaching during a
    // callback does not invalidate the loop.
    std::erase_if(centrals_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : std::vector(centrals_)) {
        if (auto central = weak.lock()) each(*central);
    }
}

void Radio::setState(ManagerState state) {
    state_ = state;
    forEachCentral([](CentralManager& central) { central.radioStateChanged(); });
}

void Radio::addDevice(std::shared_ptr<SimulatedDevice> device) {
    // A null device, or one already in range, is ignored, so no central hears of it twice.
    if (!device || isInRange(*device)) return;
    devices_.push_back(device);
    forEachCentral([&device](CentralManager& central) { central.deviceAppeared(device); });
}

void Radio::removeDevice(const SimulatedDevice& device) {
    auto held = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == &device; });
    if (held == devices_.end()) return;
    auto keep = *held;  // alive until its connections have dropped
    devices_.erase(held);
    keep->dropConnections();
}

bool Radio::isInRange(const SimulatedDevice& device) const {
    return std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == &device; });
}

void Radio::attach(const std::shared_ptr<CentralManager>& central) { centrals_.push_back(central); }

}  // namespace bluetooth
