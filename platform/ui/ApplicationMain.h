#pragma once
// The application's entry point: what the platform does between the process's start and the
// application's end. ApplicationMain makes the delegate, launches the application (with the main
// storyboard's first screen when one is registered), runs the main run loop on the real clock
// and turns the termination signals into the end of the life cycle: SIGINT or SIGTERM → resign
// active → enter background (the delegate stores what it must) → return 0. A second signal
// during that ends the process at once (TerminationSignals).
//
// Main thread. Launch arguments reach the application through foundation::ProcessInfo, all of
// them: the application ignores what it does not know, as on the platform.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Application.h"

namespace ui {

using ApplicationDelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

struct ApplicationMainOptions {
    // Launched with when it has a registered initial scene; without one there is no window.
    std::string mainStoryboard = "Main";
    // The host's own part once the application has launched and become active, before the run
    // loop runs.
    std::function<void()> didLaunch;
};

// Runs the application until it terminates (Application::terminate, or a termination signal);
// returns its exit code.
int ApplicationMain(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate,
                    const ApplicationMainOptions& options = {});

// The launch ApplicationMain makes, without the clock, the signals or the run loop, so that
// tests can launch as the program does and move virtual time themselves.
void launchApplication(const ApplicationDelegateFactory& makeDelegate, const ApplicationMainOptions& options = {});

}  // namespace ui
