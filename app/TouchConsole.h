#pragma once
// The touch console: the terminal is the phone's touch screen. Each line is a command
// (ConsoleCommand) performed through the interface layer as a finger would do it: hit testing,
// control events, gestures, a pager's swipe, a scroll view's drag, a picker's wheel, the keyboard
// of the field being edited. A finger aims at the middle of a view, or, where something covers
// that, at a part of it that shows; `tap NAME N` taps N times, 0.1 s apart. Between two commands
// the main run loop runs (at least one turn; a `wait` or a `hold` for their time), and after one
// that acted it runs on until the animations running have ended (at most a second), so the screen
// printed, and the one the next command acts on, is the one a person would see once it is still.
//
// NAME is an outlet name or a text shown on the topmost screen (outlet names first); NAME#K is the
// K-th of the views NAME designates, in the order the screen is printed. A name that matches
// nothing, matches several views (the answer lists their NAME#K), is hidden or off screen (below
// a scroll view's visible part: the answer says which way to swipe), or names a disabled or
// covered control (the answer names the covering view), and a bad line, write one line on the
// error stream and do nothing.
//
// Lines received before start() wait for it (the application launches after input may arrive),
// and then for the first screen to be still (as after a command), which is printed first.
// Main thread only; lines from another thread arrive through the main run loop.
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/ConsoleCommand.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Geometry.h"

namespace foundation {
class Timer;
}
namespace ui {
class View;
class Window;
}  // namespace ui

namespace app {

class TouchConsole : public std::enable_shared_from_this<TouchConsole> {
public:
    struct Hooks {
        // Print the screen under `heading` (after a command that acted, and for `show`).
        std::function<void(const std::string& heading)> show;
        std::function<void()> quit;
        // The window the commands act on; none while there is no screen.
        std::function<std::shared_ptr<ui::Window>()> window;
        // `show frames`: the screen with where each view lies; `show` when none is given.
        std::function<void(const std::string& heading)> showFrames;
        // `help`: print the commands, one a line.
        std::function<void(const std::string& commands)> help = {};
        // Print the first screen: at start(), once it is still, before the first command.
        std::function<void()> firstScreen = {};
    };

    TouchConsole(std::ostream& err, Hooks hooks);
    ~TouchConsole();
    TouchConsole(const TouchConsole&) = delete;
    TouchConsole& operator=(const TouchConsole&) = delete;

    // Queues a line; performs it at once when nothing is before it and the console has started.
    void receive(std::string line);
    // Where lines come from besides receive(): asked for the next one whenever the console can
    // perform it, so that lines wait in the source (which may bound them) and not here.
    // takeLines() says that the source has lines again.
    void setSource(std::function<std::optional<std::string>()> next);
    void takeLines() { performNext(); }
    void start();
    // Stops for good: queued lines are dropped, a held finger is lifted, nothing more is done.
    void stop();
    // Whether a command is still in progress or queued (here; the source's are not known).
    bool isBusy() const { return busy_ || !lines_.empty(); }
    // Whether a command that acted is over and its screen about to be printed (the run loop
    // turning, animations ending): a screen printed now would come just before that one.
    bool isSettling() const { return settling_; }
    // How many lines were refused (each with its line on the error stream).
    int refusals() const { return refusals_; }
    // Runs `then` once, as soon as the console has started and has performed every line it was
    // given (at once when it has); never after stop().
    void whenIdle(std::function<void()> then);

    // The view `name` designates on the topmost screen of `window`, or the reason there is none
    // (one line, without the command).
    static std::variant<std::shared_ptr<ui::View>, std::string> resolve(const ui::Window& window, const std::string& name);

private:
    void performNext();
    // Performs `command`; an error text when nothing could be done. `finished` is called when the
    // command is over (at once, or after a hold or a wait).
    std::string perform(const ConsoleCommand& command, const std::string& line);
    void after(double seconds, std::function<void()> then);
    // The next `taps` taps of `tap NAME N` at `finger`, each kTapInterval after the one before.
    void tapAgain(const std::shared_ptr<ui::Window>& window, ui::Point finger, int taps, const std::string& line);
    // The command is over; the screen is printed (when it `acted`) once the run loop has turned
    // and the animations running have ended, or at `patience` (run-loop time) at the latest.
    void finishCommand(const std::string& line, bool acted);
    void settle(const std::string& line, bool acted, foundation::Nanoseconds patience);

    std::ostream& err_;
    Hooks hooks_;
    std::deque<std::string> lines_;
    std::function<std::optional<std::string>()> source_;
    bool started_ = false;
    bool stopped_ = false;
    bool busy_ = false;
    bool settling_ = false;
    bool holding_ = false;
    int refusals_ = 0;
    std::function<void()> whenIdle_;
    std::shared_ptr<foundation::Timer> timer_;
    std::shared_ptr<ui::Window> holdWindow_;
};

}  // namespace app
