// The program: the light meter application, started as a phone would start it, on a headless
// host that gives its camera recorded frames and prints what it shows (see MeterHost and
// `vantelo --help`).
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/MeterHost.h"
#include "platform/ui/TerminationSignals.h"

int main(int argc, char** argv) {
    // Before anything else: a Ctrl-C during start-up must still end through the background.
    ui::TerminationSignals::catchEarly();
    // A write to a pipe whose reader went away fails (EPIPE) instead of ending the process
    // unheard: the program says so and ends with its own status. Caught, not ignored, so that
    // the programs it starts get the default again.
    struct sigaction brokenPipe {};
    brokenPipe.sa_handler = [](int) {};
    sigemptyset(&brokenPipe.sa_mask);
    ::sigaction(SIGPIPE, &brokenPipe, nullptr);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return app::MeterHost::runProgram(arguments, std::cout, std::cerr, argc > 0 ? argv[0] : "vantelo");
}
