// The program: a headless light meter that measures a recorded frame sequence with the engine
// and prints the readings once a second (see MeterHost and `vantelo --help`).
#include <iostream>
#include <string>
#include <vector>

#include "app/MeterHost.h"
#include "platform/foundation/ProcessInfo.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    foundation::ProcessInfo::processInfo().setArguments(arguments);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return app::MeterHost::runProgram(arguments, std::cout, std::cerr);
}
