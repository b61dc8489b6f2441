// An alert that asks for text, answered from the terminal: its field is named, tapped and typed
// into, as the remote control's Connect ID is entered on the developer screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/TouchConsole.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace app {
namespace {

TEST(AlertConsoleTest, AnAlertsTextFieldIsReachedByItsNameAndTypedInto) {
    vantelo::test::TestEnvironment env;
    // The window is 390 by 844 points.
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
    auto screen = std::make_shared<ui::ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    env.drain();

    auto alert = ui::AlertController::make("Remote control", std::nullopt, ui::AlertController::Style::alert);
    alert->addTextField([](ui::TextField& entry) { entry.setPlaceholder("Enter the ID"); });
    std::optional<std::string> entered;
    // The action is added after the text field, so textFields().front() exists here; the handler
    // keeps that field and reads its text when Connect is tapped.
    alert->addAction(ui::AlertAction::make("Connect", ui::AlertAction::Style::defaultStyle,
                                           [&entered, entry = alert->textFields().front()](ui::AlertAction&) { entered = entry->text(); }));
    screen->present(alert, false);
    env.drain();

    std::ostringstream errors;
    // The console reaches the window only through the window hook; the show and quit hooks do
    // nothing here.
    TouchConsole::Hooks hooks;
    hooks.window = [window] { return window; };
    hooks.show = [](const std::string&) {};
    hooks.quit = [] {};
    auto console = std::make_shared<TouchConsole>(errors, std::move(hooks));
    console->start();
    // Refusals go to the errors stream, so it must stay empty after each line.
    for (const std::string line : {"tap textField", "type 4711", "tap Connect"}) {
        console->receive(line);
        env.drain();
        EXPECT_EQ(errors.str(), "") << line;
    }
    // The clock is advanced one second before the check, so steps that run on time after the tap
    // can finish.
    env.advanceBy(1);
    EXPECT_EQ(entered, "4711");

    console->stop();
    // Clearing the root view controller lets go of the screen and the alert it presents before the
    // environment ends.
    window->setRootViewController(nullptr);
    env.drain();
}

}  // namespace
}  // namespace app
