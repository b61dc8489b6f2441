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
    app::TouchConsole::Hooks hooks;
    hooks.window = [window] { return window; };
    hooks.show = [](const std::string&) {};
    hooks.quit = [] {};
    auto console = std::make_shared<app::TouchConsole>(errors, std::move(hooks));
    console->start();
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

}  // namespace
}  // namespace vantelo
