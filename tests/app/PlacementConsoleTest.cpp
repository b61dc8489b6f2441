// The accessory placement through the touch console, as a person at the terminal reaches it once
// the settings screen has opened it: Adjust, a drag of the crosshairs (they start 90 points below
// the top of a window without a safe area and move a fifth of the finger), Apply.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/TouchConsole.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/diffuser/AdjustCrosshairsViewController.h"
#include "vantelo/diffuser/DiffuserStoryboard.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// A started console whose commands act on `window`, its complaints written to `errors`.
std::shared_ptr<app::TouchConsole> consoleOn(const std::shared_ptr<ui::Window>& window, std::ostream& errors) {
    app::TouchConsole::Hooks hooks;
    hooks.window = [window] { return window; };
    hooks.show = [](const std::string&) {};
    hooks.quit = [] {};
    auto console = std::make_shared<app::TouchConsole>(errors, std::move(hooks));
    console->start();
    return console;
}

TEST(PlacementConsoleTest, APersonAdjustsAndAppliesTheCrosshairsFromTheTerminal) {
    test::TestEnvironment env;
    installInterfaceExtensions();
    registerInterfaceFiles();
    registerDiffuserStoryboard();
    test::usePhoneScreen();
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 15"));
    auto root = std::make_shared<ui::ViewController>();
    auto window = test::showInKeyWindow(root);
    env.drain();
    root->present(ui::Storyboard::named("Settings")->instantiateViewController("PlaceAccessoryViewController"), true);
    env.advanceBy(1);

    std::ostringstream errors;
    auto console = consoleOn(window, errors);
    for (const std::string line : {"tap primaryButton", "wait 1", "drag crosshairs 50 -25", "tap doneButton", "wait 1"}) {
        console->receive(line);
        env.advanceBy(1.5);
        EXPECT_EQ(errors.str(), "") << line;
        if (line == "drag crosshairs 50 -25") {
            EXPECT_NE(ui::textSnapshot(*window).find("crosshairs crosshairs: at 205.0, 85.0"), std::string::npos)
                << ui::textSnapshot(*window);
        }
    }
    EXPECT_EQ(foundation::UserDefaults::standard().string(SettingsKey::cameraPosition), "205.0|85.0");
    console->stop();
    root->dismiss(false);
    env.advanceBy(3);
    window->setRootViewController(nullptr);
    env.drain();
}

// On a notched phone the crosshairs start below the sensor housing, and a finger dragging them up
// stops moving them where it comes within the top margin of the safe area, not of the screen.
TEST(PlacementConsoleTest, OnANotchedPhoneTheCrosshairsKeepBelowTheSensorHousing) {
    test::TestEnvironment env;
    installInterfaceExtensions();
    registerInterfaceFiles();
    registerDiffuserStoryboard();
    auto& catalogue = device::ModelCatalogue::shared();
    catalogue.setCurrent(*catalogue.byDisplayName("iPhone 12"));
    ASSERT_TRUE(ui::Screen::main().setDisplayOf(catalogue.current()));
    auto root = std::make_shared<ui::ViewController>();
    auto window = test::showInKeyWindow(root);
    ASSERT_EQ(window->safeAreaInsets().top, 47);
    env.drain();
    root->present(ui::Storyboard::named("Settings")->instantiateViewController("PlaceAccessoryViewController"), true);
    env.advanceBy(1);

    std::ostringstream errors;
    auto console = consoleOn(window, errors);
    const auto crosshairs = [&] {
        const auto text = ui::textSnapshot(*window);
        const auto at = text.find("crosshairs crosshairs: at ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    // Where the camera lies is not known for this model: Adjust is the way.
    for (const std::string line : {"tap primaryButton", "wait 1"}) {
        console->receive(line);
        env.advanceBy(1.5);
    }
    ASSERT_EQ(errors.str(), "");
    ASSERT_NE(ui::textSnapshot(*window).find("[AdjustCrosshairsViewController, full screen]"), std::string::npos)
        << ui::textSnapshot(*window);
    EXPECT_EQ(crosshairs(), "crosshairs crosshairs: at 195.0, 137.0") << "90 points below the safe area's top";
    // The finger goes up 100 points in four steps; those past y 63 (16 points into the safe area)
    // move nothing.
    console->receive("drag crosshairs 0 -100");
    env.advanceBy(1.5);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(crosshairs(), "crosshairs crosshairs: at 195.0, 127.0");
    console->stop();
    root->dismiss(false);
    env.advanceBy(3);
    window->setRootViewController(nullptr);
    env.drain();
}

}  // namespace
}  // namespace vantelo
