#pragma once
// Standard input as the touch console's lines: a thread of its own reads the descriptor into a
// queue that the main run loop takes lines from, so reading never blocks the loop. The queue is
// bounded: while `capacity` lines wait, reading pauses (a pipe then holds its writer back, a file
// is left unread; the queue passes the capacity by at most the lines of one read), so neither the memory nor the run loop's work grows with what the input
// holds, and the program ends on time whatever is queued. The thread waits on the input and on a
// stop pipe together, so stop() ends it at once, whether the input is at its end, idle or still
// sending. End of input ends only the reading; the host is told after the last line.
//
// At a terminal, with `edit`, the lines are typed through a LineEditor (editing keys, history,
// output kept off the line being typed); a pipe or a file is read as it is.
//
// A line longer than ConsoleCommand::maximumLineLength is cut there (the console rejects it) and
// the rest of it skipped; a last line without a newline still counts.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace app {

class LineEditor;

class ConsoleInput {
public:
    // A few hundred lines: enough that a command never waits on the reading.
    static constexpr std::size_t defaultCapacity = 256;

    // `onLines` runs on the main run loop when lines have come to take(), and `onEnd`, once,
    // after the last line, when the input has ended (not when the object is stopped first).
    ConsoleInput(int descriptor, std::function<void()> onLines, std::function<void()> onEnd = {},
                 std::size_t capacity = defaultCapacity, bool edit = false);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // The line editor at a terminal, while the input is edited; none otherwise.
    LineEditor* editor() const { return editor_.get(); }

    // The next line read, if one waits; any thread.
    std::optional<std::string> take();

    // What was never taken: the commands (not the blank or comment lines) still queued and, read
    // now without waiting, those in the next mebibyte of the input. Stops the reading first.
    struct Leftover {
        std::size_t commands = 0;
        std::string first;  // the first of them
        bool complete = true;  // false when the input had not ended: more may have followed
    };
    Leftover stopAndCollect();

    // Whether `descriptor` brings commands: a terminal, a pipe or a file of them (not /dev/null
    // or another device, not a closed descriptor).
    static bool bringsCommands(int descriptor);

private:
    struct State;
    class LineSplitter;
    void read();
    void queue(std::string line);
    void stop();

    int descriptor_;
    std::shared_ptr<State> state_;
    std::unique_ptr<LineSplitter> splitter_;  // the reader's, then stopAndCollect()'s
    std::unique_ptr<LineEditor> editor_;
    std::function<void()> onEnd_;
    int stop_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace app
