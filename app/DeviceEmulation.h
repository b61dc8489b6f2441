#pragma once
// Which phone model the program presents itself as. By default it is an unrecognised model (the
// machine it runs on); `--device NAME` or the setting "emulatedDeviceModel" (a display name such
// as "iPhone 14" or a machine identifier such as "iPhone15,2") choose a known one.
#include <optional>
#include <string>

namespace app {

// Applies the emulated model; returns an error text when the name is not a known model.
std::optional<std::string> applyEmulatedDevice(const std::optional<std::string>& commandLineName);

}  // namespace app
