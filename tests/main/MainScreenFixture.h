#pragma once
// A fixture for tests of the main screen as a person sees it: a returning user (terms accepted,
// walkthrough seen) on a 390 × 844 screen; show() puts the "Main" storyboard's first screen in a
// key window of the screen's size and lets it settle in virtual time; the window is taken down
// with the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo::test {

class MainScreenFixture : public ::testing::Test {
protected:
    MainScreenFixture() {
        installInterfaceExtensions();
        prepareLaunch();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool(SettingsKey::hasAcceptedTerms, true);
        defaults.setBool(SettingsKey::hasViewedWalkthrough, true);
    }
    ~MainScreenFixture() override {
        test::closeKeyWindow(window);
        screen.reset();
        env.drain();
    }

    // What a launch registers before the first screen (again after env.relaunch()).
    static void prepareLaunch() {
        registerInterfaceFiles();
        test::usePhoneScreen();
    }
    void show() {
        screen = ui::Storyboard::named("Main")->instantiate<MainViewController>("MainViewController");
        window = test::showInKeyWindow(screen);
        env.drain();
    }
    // What the window shows, as the program prints it.
    std::string text() const { return ui::textSnapshot(*window); }

    TestEnvironment env;
    std::shared_ptr<MainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

}  // namespace vantelo::test
