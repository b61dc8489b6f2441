#pragma once
// Standard input as the touch console's lines: a thread of its own reads the descriptor and posts
// each line to the main run loop, so reading never blocks the loop. The thread waits on the input
// and on a stop pipe together, so destroying the object ends it at once, whether the input is at
// its end, idle or still sending. End of input ends only the reading; the host is told after the
// last line.
//
// A line longer than ConsoleCommand::maximumLineLength is cut there (the console rejects it) and
// the rest of it skipped; a last line without a newline still counts.
#include <functional>
#include <string>
#include <thread>

namespace app {

class ConsoleInput {
public:
    // `onLine` runs on the main run loop, and so does `onEnd`, once, after the last line, when
    // the input has ended (not when the object is destroyed first).
    ConsoleInput(int descriptor, std::function<void(std::string line)> onLine, std::function<void()> onEnd = {});
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Whether `descriptor` brings commands: a terminal, a pipe or a file of them (not /dev/null
    // or another device, not a closed descriptor).
    static bool bringsCommands(int descriptor);

private:
    void read();
    void post(std::string line);

    int descriptor_;
    std::function<void(std::string)> onLine_;
    std::function<void()> onEnd_;
    int stop_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace app
