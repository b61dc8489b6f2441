#pragma once
// A main screen launched as the program launches it, over a settings folder that survives
// relaunches: for the tests of the first start (terms, walkthrough, notices).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"

namespace vantelo::test {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FirstStartFixture : public ::testing::Test {
protected:
    FirstStartFixture() { prepare(); }
    ~FirstStartFixture() override { close(); }

    static void prepare() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        test::usePhoneScreen();
    }
    void show() {
        screen = ui::Storyboard::named("Main")->instantiate<MainViewController>("MainViewController");
        window = test::showInKeyWindow(screen);
        env.advanceBy(1);
    }
    void close() {
        test::closeKeyWindow(window);
        screen.reset();
        env.drain();
    }
    // A new start over the stored settings, as after quitting.
    void relaunch() {
        close();
        env.relaunch();
        prepare();
    }
    std::string text() const { return ui::textSnapshot(*window); }

    TestEnvironment env;
    std::shared_ptr<MainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

}  // namespace vantelo::test
