#pragma once

namespace ui {

// The orientation of the interface, named as the platform names it: `landscapeLeft` has the
// home button on the left (the device turned clockwise from portrait), `landscapeRight` on the
// right (turned counter-clockwise).
enum class InterfaceOrientation {
    portrait,
    portraitUpsideDown,
    landscapeLeft,
    landscapeRight,
};

}  // namespace ui
