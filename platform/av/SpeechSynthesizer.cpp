/*
 * Records each utterance under a per-instance lock. Only when the process-wide output is audible
 * does it then queue the text on the instance's serial queue. There runSpeechCommand spawns the
 * configured command, writes the text to its standard input over a socket pair and waits for it to
 * exit. The output mode and the command are shared by the whole process: the mode is an atomic,
 * and the command is an argument list guarded by commandMutex.
 */
#include "platform/av/SpeechSynthesizer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>

#include "platform/foundation/RecentRecords.h"

extern char** environ;

namespace av {
namespace {
std::atomic<SpeechSynthesizer::Output> currentOutput{SpeechSynthesizer::Output::none};
std::mutex commandMutex;
std::vector<std::string>& command() {
    // A function-local static is built on first use, so the default command exists before any
    // caller reads it, whatever the static initialization order.
    static std::vector<std::string> arguments{"espeak-ng", "--stdin"};
    return arguments;
}
}  // namespace

SpeechSynthesizer::SpeechSynthesizer() : queue_(foundation::DispatchQueue::make("SpeechSynthesizer")) {}

void SpeechSynthesizer::speak(const SpeechUtterance& utterance) {
    {
        std::lock_guard lock(mutex_);
        spoken_.push_back(utterance);
        foundation::keepRecent(spoken_);
    }
    // Recording comes first, so spokenUtterances lists every utterance even when nothing becomes
    // audible.
    if (output() != Output::audible) return;
    // The text is copied into the task because the caller's utterance may be gone when the queue
    // runs it. The command is fetched when the task runs, as a copy taken under commandMutex, so a
    // later setSpeechCommand also applies to texts still waiting in the queue.
    queue_->async([text = utterance.speechString] {
        if (!runSpeechCommand(speechCommand(), text)) std::cout << "[speech] " << text << std::endl;
    });
}

std::vector<SpeechUtterance> SpeechSynthesizer::spokenUtterances() const {
    std::lock_guard lock(mutex_);
    return spoken_;
}

void SpeechSynthesizer::setOutput(Output output) { currentOutput = output; }
SpeechSynthesizer::Output SpeechSynthesizer::output() { return currentOutput; }

void SpeechSynthesizer::setSpeechCommand(std::vector<std::string> arguments) {
    std::lock_guard lock(commandMutex);
    command() = std::move(arguments);
}

std::vector<std::string> SpeechSynthesizer::speechCommand() {
    std::lock_guard lock(commandMutex);
    return command();
}

bool SpeechSynthesizer::runSpeechCommand(const std::vector<std::string>& arguments, const std::string& text) {
    if (arguments.empty()) return false;
    // The text travels over a socket rather than a pipe so that a command that exits early
    // cannot kill this process with SIGPIPE (send with MSG_NOSIGNAL).
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's end becomes its standard input, and dup2 leaves that copy without close-on-exec.
    // The parent's end keeps close-on-exec, so the child holds no copy of the writing side and
    // sees end of file once this process closes it.
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (failed != 0) {
        ::close(channel[0]);
        return false;
    }
    std::string input = text + "\n";
    std::size_t sent = 0;
    while (sent < input.size()) {
        ssize_t n = ::send(channel[0], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A zero or failed send, as when the command has already exited, ends the loop; the rest
        // of the text is dropped and the child is still reaped below.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(channel[0]);
    int status = 0;
    // Waiting reaps the child and keeps texts from overlapping on the serial queue. The exit
    // status is not examined, so true means only that the command started.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace av
