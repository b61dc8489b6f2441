#include "platform/ui/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>

namespace ui {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
constexpr unsigned char kStopWatching = 0;  // no signal has the number 0

// What the handler may touch: lock-free atomics only.
std::atomic<int> writeEnd{-1};
std::atomic<bool> signalled{false};
std::atomic<TerminationSignals::ImmediateExit> immediateExit{nullptr};
std::atomic<int> earlySignal{0};  // caught while no object watched
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct sigaction previous[2];

void handle(int signal) {
    const int savedErrno = errno;
    if (signalled.exchange(true)) {
        auto exit = immediateExit.load();
        if (exit) {
            exit(128 + signal);
        } else {
            ::_exit(128 + signal);
        }
    } else if (const int fd = writeEnd.load(); fd != -1) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // The pipe is non-blocking: a handler never waits. It cannot be full, as only one
        // signal byte is ever written.
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
    } else {
        earlySignal = signal;
    }
    errno = savedErrno;
}

struct sigaction handlerAction() {
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);  // one handler at a time
    action.sa_flags = SA_RESTART;
    return action;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal) : onSignal_(std::move(onSignal)) {
    if (writeEnd.load() != -1) throw std::logic_error("termination signals are already watched");
    if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    if (earlySignal.load() == 0) signalled = false;
    writeEnd = pipe_[1];
    watcher_ = std::thread([this] { watch(); });

    const struct sigaction action = handlerAction();
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous[i]);
    // A signal caught before is handed on now; one caught from here on goes through the pipe.
    if (const int early = earlySignal.exchange(0); early != 0) {
        const unsigned char byte = static_cast<unsigned char>(early);
        [[maybe_unused]] auto written = ::write(pipe_[1], &byte, 1);
    }
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
    // Blocking write: the watcher is reading, so the stop byte always gets through.
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) & ~O_NONBLOCK);
    const unsigned char stop = kStopWatching;
    while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::setImmediateExit(ImmediateExit exit) { immediateExit = exit; }

void TerminationSignals::catchEarly() {
    earlySignal = 0;
    signalled = false;
    const struct sigaction action = handlerAction();
    sigset_t both;
    sigemptyset(&both);
    for (int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&both, signal);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
}

void TerminationSignals::watch() {
    for (;;) {
        unsigned char byte = kStopWatching;
        const auto got = ::read(pipe_[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == kStopWatching) return;
        onSignal_(byte);
    }
}

}  // namespace ui
