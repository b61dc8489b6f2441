#pragma once
// The headless light meter: shows the engine a frame source through the camera, runs it on the
// main run loop and prints, once a second, the readings a user reads off the screen.
//
// Bad input never crashes or hangs it: a frame source that cannot be loaded, an unknown model, a
// refused or failing camera, or one that never reports running end it with a message on the
// error stream and a non-zero exit code.
//
// Main thread only. In the program the run loop runs on the steady clock; tests call start() and
// move virtual time themselves.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"

namespace foundation {
class Timer;
}
namespace vantelo {
class Core;
}

namespace app {

class MeterHost {
public:
    enum ExitCode : int { success = 0, cameraFailure = 1, badInput = 2 };

    // How long the camera may take to report running before the program gives up.
    static constexpr double cameraStartTimeout = 5.0;  // s

    // The whole program: parses the arguments, runs, returns the exit code.
    static int runProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

    MeterHost(ProgramOptions options, std::ostream& out, std::ostream& err);
    ~MeterHost();
    MeterHost(const MeterHost&) = delete;
    MeterHost& operator=(const MeterHost&) = delete;

    // Chooses the model, loads the frames, starts the engine and the camera and schedules the
    // readings. False, with the reason written, when the input is bad.
    bool start();
    // Runs the main run loop until the host is finished; returns the exit code.
    int run();
    bool isFinished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    // One line of readings after `seconds` of measuring.
    static std::string readingsLine(const vantelo::Core& core, int seconds);

private:
    class CameraProblems;

    void printReadings();
    void checkCameraStarted();
    void finish(int exitCode, const std::string& message = {});
    void stopTimers();

    ProgramOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::shared_ptr<CameraProblems> cameraProblems_;
    std::shared_ptr<foundation::Timer> readingsStart_;
    std::shared_ptr<foundation::Timer> readingsTimer_;
    std::shared_ptr<foundation::Timer> cameraWatchdog_;
    int secondsShown_ = 0;
    bool finished_ = false;
    int exitCode_ = success;
};

}  // namespace app
