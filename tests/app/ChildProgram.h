#pragma once
// The built program run as a child process, as a person runs it from a terminal: its own data
// folder, its standard output and error read through pipes, its input a pipe. Waits are bounded
// and event-driven (output arriving, the process ending); a broken build fails the test instead
// of hanging it. The including file defines VANTELO_PROGRAM, the program's path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef VANTELO_PROGRAM
#error "VANTELO_PROGRAM names the built program (tests/app/CMakeLists.txt)"
#endif

extern char** environ;

namespace app::test {

namespace fs = std::filesystem;

// Generous: the checked build starts slowly under the sanitizers.
constexpr auto kPatience = std::chrono::seconds(120);

// The program running as a child, its standard output and error read through pipes.
class Program {
public:
    // `blocked`: signals the child starts with blocked. One sent right after the spawn then
    // waits, whatever the machine's speed, until the program unblocks it first thing in main:
    // for the program, a signal arriving at the very start of main, without a race.
    //
    // Standard input is /dev/null unless `input` is given: then a pipe that holds `input` and is
    // closed after it, or, with `keepOpen`, stays open for send() until the program ends. With
    // `through` a file, it is the file "commands.txt" in the data folder that holds `input`; with
    // a terminal, a pseudo-terminal into which `input` is typed.
    //
    // `environment`: variables ("NAME=value") the child gets on top of the test's own, replacing
    // those of the same name.
    enum class Through { pipe, file, terminal };
    struct Input {
        std::string text;
        bool keepOpen = false;
        Through through = Through::pipe;
    };
    //
    // `output`: a file standard output is written to (/dev/full) instead of the pipe.
    Program(const fs::path& home, const std::vector<std::string>& arguments, const std::vector<int>& blocked = {},
            const std::optional<Input>& input = std::nullopt, const std::vector<std::string>& environment = {},
            const std::optional<fs::path>& output = std::nullopt) {
        int out[2];
        int err[2];
        int in[2] = {-1, -1};
        if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
        if (input && input->through == Through::pipe && ::pipe(in) != 0) throw std::runtime_error("pipe");
        if (input && input->through == Through::file) {
            const fs::path file = home / "commands.txt";
            if (!(std::ofstream(file) << input->text)) throw std::runtime_error("the commands file could not be written");
            in[0] = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (input && input->through == Through::terminal) {
            in[1] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (in[1] < 0 || ::grantpt(in[1]) != 0 || ::unlockpt(in[1]) != 0) throw std::runtime_error("pseudo-terminal");
            in[0] = ::open(::ptsname(in[1]), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
        if (input && in[0] < 0) throw std::runtime_error("the program's input could not be opened");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            if (in[1] >= 0) posix_spawn_file_actions_addclose(&actions, in[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        if (output) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output->c_str(), O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        }
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);

        std::vector<std::string> commandLine{VANTELO_PROGRAM};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : commandLine) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The test's own environment, with the program's data folder in the test's folder.
        std::vector<std::string> variables = environment;
        variables.push_back("VANTELO_HOME=" + home.string());
        auto overridden = [&](const std::string& variable) {
            const auto name = variable.substr(0, variable.find('=') + 1);
            return std::any_of(variables.begin(), variables.end(), [&](const std::string& given) { return given.rfind(name, 0) == 0; });
        };
        for (char** variable = environ; *variable; ++variable) {
            if (!overridden(*variable)) variables.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t mask;
        sigemptyset(&mask);
        for (int signal : blocked) sigaddset(&mask, signal);
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        const int failed = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (output) closeOutput();
        if (input) {
            ::close(in[0]);
        }
        if (in[1] >= 0) {
            // Small enough for the pipe's or the terminal's buffer: written whole before the
            // program reads.
            if (::write(in[1], input->text.data(), input->text.size()) != static_cast<ssize_t>(input->text.size())) {
                throw std::runtime_error("the input could not be written");
            }
            if (input->keepOpen) {
                in_ = in[1];
            } else {
                ::close(in[1]);
            }
        }
        if (failed != 0) throw std::runtime_error("the program could not be started");
    }

    ~Program() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        ::close(err_);
        if (in_ >= 0) ::close(in_);
    }

    // The next line of standard output; none when the program closed it or time ran out.
    std::optional<std::string> readLine() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            if (auto newline = outText_.find('\n', consumed_); newline != std::string::npos) {
                std::string line = outText_.substr(consumed_, newline - consumed_);
                consumed_ = newline + 1;
                return line;
            }
            if (outClosed_ || !pump(deadline)) return std::nullopt;
        }
    }

    void signal(int number) { ::kill(pid_, number); }
    pid_t pid() const { return pid_; }

    // Standard output's reading end closed, as a reader that went away (`| head -1`) leaves it.
    void closeOutput() {
        if (outClosed_) return;
        ::close(out_);
        out_ = -1;
        outClosed_ = true;
    }

    // One line more on standard input (kept open), as typed at the terminal.
    void send(const std::string& line) {
        const std::string typed = line + "\n";
        if (in_ < 0 || ::write(in_, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
            ADD_FAILURE() << "the program's input is closed: " << line;
        }
    }

    // Reads whatever the error stream already holds, without waiting: everything the program
    // wrote there before its latest output on standard output is then in errorText().
    void collectErrors() {
        while (!errClosed_) {
            pollfd fd{err_, POLLIN, 0};
            if (::poll(&fd, 1, 0) <= 0) return;
            drain(fd, err_, errText_, errClosed_);
        }
    }

    // Until the error stream holds `text` (reading standard output meanwhile); false when the
    // program closed both streams or time ran out first.
    bool waitForError(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (errText_.find(text) == std::string::npos) {
            if ((outClosed_ && errClosed_) || !pump(deadline)) return false;
        }
        return true;
    }

    // Waits for the end (reading what is left); the exit status, or 128 + signal.
    int wait() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while ((!outClosed_ || !errClosed_) && pump(deadline)) {
        }
        if (!outClosed_ || !errClosed_) {
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return *status_;
    }

    std::vector<std::string> remainingLines() {
        std::vector<std::string> lines;
        std::istringstream rest(outText_.substr(consumed_));
        for (std::string line; std::getline(rest, line);) lines.push_back(line);
        consumed_ = outText_.size();
        return lines;
    }
    const std::string& errorText() const { return errText_; }

private:
    // Reads whatever arrives next on either stream; false when nothing came before the deadline.
    bool pump(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{outClosed_ ? -1 : out_, POLLIN, 0}, {errClosed_ ? -1 : err_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
        drain(fds[0], out_, outText_, outClosed_);
        drain(fds[1], err_, errText_, errClosed_);
        return true;
    }
    static void drain(const pollfd& fd, int descriptor, std::string& text, bool& closed) {
        if (fd.fd < 0 || fd.revents == 0) return;
        char buffer[4096];
        const auto got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::size_t consumed_ = 0;
    bool outClosed_ = false;
    bool errClosed_ = false;
    std::optional<int> status_;
};

}  // namespace app::test
