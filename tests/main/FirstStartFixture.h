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
        ui::Screen::main().setBounds({0, 0, 390, 844});
    }
    void show() {
        screen = ui::Storyboard::named("Main")->instantiate<MainViewController>("MainViewController");
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        env.advanceBy(1);
    }
    void close() {
        if (window) window->setRootViewController(nullptr);
        screen.reset();
        window.reset();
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
