#pragma once
// Which phone model the program presents itself as. By default it is an unrecognised model (the
// machine it runs on); `--device NAME` or the setting "emulatedDeviceModel" (a display name such
// as "iPhone 14" or a machine identifier such as "iPhone15,2") choose a known one.
//
// Names are matched as a person types them: without regard to case, and with a plain "R" for
// the small capital in "iPhone Xʀ".
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/Model.h"

namespace device {
class ModelCatalogue;
}

namespace app {

// The known model with this display name or machine identifier.
std::optional<device::Model> findModel(const device::ModelCatalogue& catalogue, std::string_view name);

// Every known model on a line of its own: the display name and its machine identifiers.
std::string modelList(const device::ModelCatalogue& catalogue);

// Applies the emulated model; returns an error text when the name is not a known model.
std::optional<std::string> applyEmulatedDevice(const std::optional<std::string>& commandLineName);

// Gives the main screen the display of the model the program presents itself as. A model
// without display data (the machine's own, unrecognised) leaves the screen as it is; the text
// returned then says so.
std::optional<std::string> applyEmulatedScreen();

}  // namespace app
