#pragma once
// Which phone model the program presents itself as. By default it is an unrecognised model (the
// machine it runs on); `--device NAME` or the setting "emulatedDeviceModel" (a display name such
// as "iPhone 14" or a machine identifier such as "iPhone15,2") choose a known one. The
// application measures with the front camera, so only models that have one can be chosen.
//
// Names are matched as a person types them: without regard to case, and with a plain "R" for
// the small capital in "iPhone Xʀ"; a name that is no model's that way is taken for the one model
// spelled the same but for case, blanks and punctuation ("iphone14" is the "iPhone 14"), when
// only one is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Model.h"

namespace device {
class ModelCatalogue;
}

namespace app {

// The known model with this display name or machine identifier.
std::optional<device::Model> findModel(const device::ModelCatalogue& catalogue, std::string_view name);

// Whether the model has a front camera to measure with (every phone, pad and pod touch).
bool hasFrontCamera(const device::Model& model);

// Up to `count` names of models with a front camera that are spelled most like `name` when case,
// blanks and punctuation are left aside, closest first and display names before identifiers, as
// a message quotes them: a display name ("\"iPhone 14\""), or the machine identifier when that is
// what came closer, with its model's name ("\"iPhone14,2\" (iPhone 13 Pro)"). When some are
// spelled the same but for those, only they.
std::vector<std::string> closeModelNames(const device::ModelCatalogue& catalogue, std::string_view name, std::size_t count = 3);

// Every model with a front camera on a line of its own: the display name and its machine
// identifiers.
std::string modelList(const device::ModelCatalogue& catalogue);

// The models with a display name or machine identifier spelled as `name` but for case, blanks and
// punctuation: the ones the suggestions put first.
std::vector<device::Model> modelsSpelledAlike(const device::ModelCatalogue& catalogue, std::string_view name);

// Applies the emulated model; returns an error text when the name is not a known model with a
// front camera. When the name was taken for a model spelled alike, `notice` says which.
std::optional<std::string> applyEmulatedDevice(const std::optional<std::string>& commandLineName, std::string* notice = nullptr);

// The model the program measures as when none is chosen: the newest calibration is its.
inline constexpr const char* fallbackModelName = "iPhone 14";

// Gives the main screen the display of the model the program presents itself as; without a
// chosen model (the machine's own, unrecognised), that of the fallback model it measures as. A
// model without display data leaves the screen as it is; the text returned then says so.
std::optional<std::string> applyEmulatedScreen();

}  // namespace app
