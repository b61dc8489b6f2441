#pragma once
// The developer screen over a plain root screen in a key window, with the simulated lux meter in
// range of a radio that is on. `open()` presents it as the main screen's developer button does.
#include <memory>

#include <gtest/gtest.h>

#include "platform/bluetooth/LuxMeterSimulator.h"
#include "platform/bluetooth/Radio.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/devmode/DeveloperModeStoryboard.h"
#include "vantelo/devmode/DeveloperModeViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"

namespace vantelo::test {

class DeveloperScreenFixture : public ::testing::Test {
protected:
    explicit DeveloperScreenFixture(double meterLux = 500) {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerDeveloperModeStoryboard();
        usePhoneScreen();
        bluetooth::Radio::shared().setState(bluetooth::ManagerState::poweredOn);
        meter = std::make_shared<bluetooth::LuxMeterSimulator>(meterLux);
        bluetooth::Radio::shared().addDevice(meter);
        root = std::make_shared<ui::ViewController>();
        window = showInKeyWindow(root);
        env.drain();
    }
    ~DeveloperScreenFixture() override { close(); }

    // Opens the screen as the main screen's developer button does.
    void open() {
        presentDeveloperScreen(*root);
        screen = std::dynamic_pointer_cast<DeveloperModeViewController>(root->presentedViewController());
        ASSERT_TRUE(screen);
        env.advanceBy(1);
    }

    // Leaves the screen and takes the root screen out of the window; again does nothing.
    void close() {
        if (!root) return;
        if (root->presentedViewController()) root->dismiss(false);
        env.advanceBy(1);
        closeKeyWindow(window);
        screen.reset();
        root.reset();
        env.drain();
    }

    TestEnvironment env;
    std::shared_ptr<bluetooth::LuxMeterSimulator> meter;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<DeveloperModeViewController> screen;
};

}  // namespace vantelo::test
