#pragma once

namespace ui {

// Light or dark appearance of the interface.
enum class UserInterfaceStyle { unspecified, light, dark };

}  // namespace ui
