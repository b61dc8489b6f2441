#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantelo {

// What covers the front camera. The raw value is what the settings store.
enum class Diffuser : int {
    PAP_80 = 0,     // a sheet of paper laid over the camera
    ACCESSORY = 1,  // the brand's accessory diffuser
};

std::optional<Diffuser> diffuserFromRaw(int rawValue);
constexpr int rawValue(Diffuser diffuser) { return static_cast<int>(diffuser); }
// "PAP_80" or "ACCESSORY", as analytics reports it.
std::string_view caseName(Diffuser diffuser);
std::string localizedName(Diffuser diffuser);

}  // namespace vantelo
