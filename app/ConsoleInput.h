#pragma once
// Standard input as the touch console's lines: a thread of its own reads the descriptor and posts
// each line to the main run loop, so reading never blocks the loop. The thread waits on the input
// and on a stop pipe together, so destroying the object ends it at once, whether the input is at
// its end, idle or still sending. End of input ends only the reading.
//
// A line longer than ConsoleCommand::maximumLineLength is cut there (the console rejects it) and
// the rest of it skipped; a last line without a newline still counts.
#include <functional>
#include <string>
#include <thread>

namespace app {

class ConsoleInput {
public:
    // `onLine` runs on the main run loop.
    ConsoleInput(int descriptor, std::function<void(std::string line)> onLine);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Whether a person or a program can type into `descriptor`: a terminal or a pipe (not a file,
    // not /dev/null, not a closed descriptor).
    static bool isInteractive(int descriptor);

private:
    void read();
    void post(std::string line);

    int descriptor_;
    std::function<void(std::string)> onLine_;
    int stop_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace app
