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

    // What the second signal calls instead of _exit (tests); must be async-signal-safe.
    // nullptr restores _exit.
    static void setImmediateExit(ImmediateExit exit);

private:
    void watch();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace ui
