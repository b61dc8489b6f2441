#pragma once
// The window the screen tests show their screens in: a phone-sized main screen (390 × 844
// points) and a key window as large as it, holding the screen under test or a plain root screen
// that presents it. A test takes the root screen out of the window before it ends, so that the
// test environment finds no timer or observer of a screen left behind.
#include <memory>

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vantelo::test {

// Gives the main screen a phone's size; again after a relaunch, which resets it.
inline void usePhoneScreen() { ui::Screen::main().setBounds({0, 0, 390, 844}); }

// A new key window as large as the main screen with `root` as its root screen.
inline std::shared_ptr<ui::Window> showInKeyWindow(const std::shared_ptr<ui::ViewController>& root) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

// Takes the root screen out of `window` (if there is one) and lets the window go.
inline void closeKeyWindow(std::shared_ptr<ui::Window>& window) {
    if (window) window->setRootViewController(nullptr);
    window.reset();
}

}  // namespace vantelo::test
