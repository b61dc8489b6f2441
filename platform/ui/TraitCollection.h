#pragma once
#include "platform/ui/UserInterfaceStyle.h"

namespace ui {

// The environment a view is shown in. The headless platform has one appearance for the whole
// application (Application::setUserInterfaceStyle); every view and controller reports it.
struct TraitCollection {
    UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::light;
    double displayScale = 2;

    // The application's current traits.
    static TraitCollection current();

    bool operator==(const TraitCollection&) const = default;
};

}  // namespace ui
