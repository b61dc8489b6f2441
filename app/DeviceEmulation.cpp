#include "app/DeviceEmulation.h"

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/support/SettingsKeys.h"

namespace app {

std::optional<std::string> applyEmulatedDevice(const std::optional<std::string>& commandLineName) {
    auto name = commandLineName ? commandLineName
                                : foundation::UserDefaults::standard().string(vantelo::SettingsKey::emulatedDeviceModel);
    if (!name) return std::nullopt;
    auto& catalogue = device::ModelCatalogue::shared();
    auto model = catalogue.byDisplayName(*name);
    if (!model) model = catalogue.byIdentifier(*name);
    if (!model) return "unknown device model \"" + *name + "\"";
    catalogue.setCurrent(*model);
    return std::nullopt;
}

}  // namespace app
