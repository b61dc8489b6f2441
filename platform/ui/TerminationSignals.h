#pragma once
// The process's termination signals (SIGINT, SIGTERM) as calls on a thread of our own.
//
// A signal handler may only do async-signal-safe work, so the handler writes the signal's number
// to a pipe and nothing else; a watcher thread reads it and calls `onSignal`, which typically
// posts the shutdown to the main run loop (posting wakes the loop). A second signal arriving
// while the first is being handled ends the process at once with status 128 + signal: a person
// pressing Ctrl-C twice wants out. Nothing is written then, and the settings file, which is only
// ever replaced by a rename, stays whole.
//
// The handlers are installed for the object's lifetime, and the previous dispositions come back
// afterwards. One object at a time per process.
//
// A program calls catchEarly() first thing in main, long before it can make the object: from
// then on a termination signal is kept instead of killing the process half-way through its
// start-up, and the object, once made, hands it to `onSignal` like one that arrives later (a
// second one still ends the process at once). It also unblocks both signals, in case the parent
// left them blocked: they would otherwise never arrive.
#include <functional>
#include <thread>

namespace ui {

class TerminationSignals {
public:
    using ImmediateExit = void (*)(int status);

    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // What the second signal calls instead of _exit: a program that must put something back
    // first (a terminal's settings), or a test; must be async-signal-safe and end the process.
    // nullptr restores _exit.
    static void setImmediateExit(ImmediateExit exit);

    // Catches SIGINT and SIGTERM for the rest of the process's life; see above.
    static void catchEarly();

private:
    void watch();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace ui
