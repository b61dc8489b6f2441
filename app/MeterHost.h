#pragma once
// The program's host: it is the phone around the application. It presents the chosen device
// model, gives the camera its frames, launches the application through the platform's entry
// point (so `AppDelegate` starts it as a phone would, launch arguments and all) and shows, once a
// second, what a user would read: the engine's readings until the application has its main
// screen, the main screen's text from then on: whenever it changed, at most once a second, as the
// lines that changed (ScreenChanges) or, the first time and when another screen came or went,
// as a whole.
//
// It also takes the touch console's lines (TouchConsole) once the application has launched, and
// prints the whole screen once the first screen is shown (before the first command), after each
// command that touched it and on `show`. Output that cannot be written (a full disk, a pipe whose
// reader went away) ends the program with outputFailure and one line on the error stream.
//
// Until the main screen exists the host also does the main screen's part with the camera: it
// starts it after launch, except in screenshot mode, where the engine measures its still frame.
//
// Bad input never crashes or hangs it: a frame source that cannot be loaded, an unknown model, a
// refused or failing camera, or one that never reports running end it with a message on the
// error stream and a non-zero exit code. SIGINT and SIGTERM end it through the application's life
// cycle, so its settings are on disk (ui::ApplicationMain).
//
// Main thread only. In the program the run loop runs on the steady clock; tests call start() and
// move virtual time themselves.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"

namespace foundation {
class Timer;
}
namespace ui {
class ApplicationDelegate;
class Window;
}  // namespace ui
namespace vantelo {
class Core;
}

namespace app {

class TouchConsole;

class MeterHost {
public:
    // badInput also when another program uses the data folder; refusedCommand when the commands
    // came from a pipe or a file (not a terminal) and the console refused one of them, so that a
    // script can tell, whatever else ended the program. (3 is scripts/run.sh's.)
    // outputFailure when standard output could not be written (a full disk, a closed pipe).
    enum ExitCode : int { success = 0, cameraFailure = 1, badInput = 2, refusedCommand = 4, outputFailure = 5 };

    // How long the camera may take to report running before the program gives up.
    static constexpr double cameraStartTimeout = 5.0;  // s

    // The whole program: `arguments` are those after the program's name. Parses them, runs the
    // application until it ends, returns the exit code.
    static int runProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                          const std::string& programName = "vantelo");

    // Every screen of the application, with the interface files' letter spacing, as the program
    // registers them before the launch.
    static void registerScreens();

    // The application's delegate, as the platform makes it at launch.
    static std::shared_ptr<ui::ApplicationDelegate> makeAppDelegate();

    MeterHost(ProgramOptions options, std::ostream& out, std::ostream& err);
    ~MeterHost();
    MeterHost(const MeterHost&) = delete;
    MeterHost& operator=(const MeterHost&) = delete;

    // Before the application launches: the device model and the camera's frames. False, with
    // the reason written, when the input is bad.
    bool prepare();
    // Once the application has launched: the camera (unless the main screen or screenshot mode
    // takes care of it) and the output once a second.
    void didLaunch();
    // prepare(), the launch and didLaunch(), as the program runs them, without the run loop, the
    // real clock or the signals; the launch arguments are whatever foundation::ProcessInfo holds.
    // `beforeLaunch` runs once the model's screen is set, before the first window is made (a test
    // gives the screen another safe area there).
    bool start(const std::function<void()>& beforeLaunch = {});

    // Ends the program as `quit` does.
    void quit() { finish(success); }
    // Ends the program because its output cannot be written (`error`, an errno value), with one
    // line on the error stream.
    void outputFailed(int error);

    bool isFinished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    // The touch console; its lines are performed once the application has launched.
    std::shared_ptr<TouchConsole> console() const { return console_; }

    // One line of readings after `seconds` of measuring.
    static std::string readingsLine(const vantelo::Core& core, int seconds);

    // What the program says once the input has ended and every command of it is done: that no
    // more are read, and what ends the program now.
    static std::string endOfInputNotice(const ProgramOptions& options);
    // What the program says when it ends with `commands` of a pipe or a file not run, the first
    // being `first`; `complete` false when the input had not ended (more may have followed).
    static std::string unrunCommandsNotice(std::size_t commands, bool complete, const std::string& first);

private:
    void showOnce();
    // After a write to the output: ends the program when it failed.
    void checkOutput();
    // The window's text under a line with the time since launch and `heading`.
    void printScreen(const ui::Window& window, const std::string& heading, bool withFrames = false);
    void checkCameraStarted();
    void cameraPrepared();
    std::string lastCameraProblem() const;
    void finish(int exitCode, const std::string& message = {});
    void stopTimers();

    ProgramOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t crashLinesBefore_ = 0;  // what the crash reporter had before this run
    std::shared_ptr<foundation::Timer> readingsStart_;
    std::shared_ptr<foundation::Timer> readingsTimer_;
    std::shared_ptr<foundation::Timer> cameraWatchdog_;
    int secondsShown_ = 0;
    std::string lastScreen_;    // the window's text as last printed
    double launchedAt_ = 0;     // s, run-loop time
    std::shared_ptr<TouchConsole> console_;
    bool launched_ = false;
    bool finished_ = false;
    int exitCode_ = success;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for what is posted to the run loop
};

}  // namespace app
