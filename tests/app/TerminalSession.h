#pragma once
// The built program at a terminal of its own (input, output and errors), as a person sees it:
// what the terminal shows is read as it comes, and each step waits for what it expects to see.
// Waits are bounded and event-driven (output arriving, the process ending). The test keeps the
// terminal open beside the program, so that its settings can be read after the program's end.
// The including file defines VANTELO_PROGRAM, the program's path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/ChildProgram.h"

namespace app::test {

class TerminalSession {
public:
    // `environment`: variables ("NAME=value") set for the program on top of the test's own.
    // `asJob`: the program runs as a shell's job, in a process group of its own that is the
    // terminal's foreground, under a process that stands for the shell (and ends with the job's
    // status): the terminal's stop signals stop it only so (a session's leader is never stopped
    // by them).
    TerminalSession(const std::filesystem::path& home, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}, unsigned short columns = 200, bool asJob = false) {
        winsize size{};
        size.ws_row = 60;
        size.ws_col = columns;
        std::vector<std::string> commandLine{VANTELO_PROGRAM};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : commandLine) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::string homeVariable = home.string();
        std::vector<std::string> variables = environment;
        int jobPipe[2] = {-1, -1};
        if (asJob && ::pipe(jobPipe) != 0) throw std::runtime_error("pipe");
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            // Every signal at its default and none blocked, as a shell with job control starts a
            // program: whatever the test was started with (a script's background job has SIGINT
            // and SIGQUIT ignored, nohup SIGHUP), a signal the test sends does what it would at a
            // person's terminal.
            for (int number = 1; number < NSIG; ++number) {
                if (number != SIGKILL && number != SIGSTOP) ::signal(number, SIG_DFL);
            }
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::setenv("VANTELO_HOME", homeVariable.c_str(), 1);
            ::setenv("TERM", "xterm", 1);
            for (auto& variable : variables) ::putenv(variable.data());
            if (asJob) {
                const pid_t job = ::fork();
                if (job == 0) {
                    ::setpgid(0, 0);
                    ::execv(argv[0], argv.data());
                    ::_exit(127);
                }
                ::setpgid(job, job);
                ::signal(SIGTTOU, SIG_IGN);
                ::tcsetpgrp(STDIN_FILENO, job);
                [[maybe_unused]] const auto written = ::write(jobPipe[1], &job, sizeof job);
                int status = 0;
                while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
                }
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid_ < 0) throw std::runtime_error("forkpty");
        program_ = pid_;
        if (asJob) {
            ::close(jobPipe[1]);
            if (::read(jobPipe[0], &program_, sizeof program_) != sizeof program_) throw std::runtime_error("the job did not start");
            ::close(jobPipe[0]);
        }
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        process_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (terminal_ < 0 || process_ < 0) throw std::runtime_error("the terminal or the process cannot be watched");
    }
    ~TerminalSession() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int descriptor : {master_, terminal_, process_}) {
            if (descriptor >= 0) ::close(descriptor);
        }
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    void signal(int number) { ::kill(program_, number); }

    // The terminal made `columns` wide, as a person resizing its window: the program gets
    // SIGWINCH from the terminal.
    void resize(unsigned short columns) {
        winsize size{};
        size.ws_row = 60;
        size.ws_col = columns;
        ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    // Until the program has stopped (SIGTSTP; a program run asJob); false when it did not in time.
    bool waitUntilStopped() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
            std::string text;
            std::getline(stat, text);
            if (const auto end = text.rfind(") "); end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'T') return true;
            // Without a sleep: the stop comes as soon as the program runs.
            ::sched_yield();
        }
        return false;
    }

    // The terminal's settings set, as a shell sets its own when it takes the terminal back.
    void setSettings(const termios& settings) { ::tcsetattr(terminal_, TCSANOW, &settings); }

    // Until the program has taken `number` (it is no longer pending), so that another of the
    // same is a second one and not merged with it. False when that did not happen in time.
    bool waitUntilTaken(int number) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        const unsigned long long bit = 1ull << (number - 1);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream status("/proc/" + std::to_string(program_) + "/status");
            bool pending = false;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
                    pending = pending || (std::strtoull(line.c_str() + 7, nullptr, 16) & bit) != 0;
                }
            }
            if (!pending) return true;
            // Without a sleep: the signal is taken as soon as the program runs.
            ::sched_yield();
        }
        return false;
    }

    // Where `text` appears on the terminal at or after `from`; npos when it did not in time.
    std::size_t waitFor(const std::string& text, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            if (const auto at = shown_.find(text, from); at != std::string::npos) return at;
            if (!pump(deadline)) {
                ADD_FAILURE() << "not shown: " << text << "\n" << ::testing::PrintToString(shown_.substr(from));
                return std::string::npos;
            }
        }
    }

    // Waits for the program's end (reading what it shows meanwhile): its exit status, or 128 +
    // the signal that ended it; -1 when it did not end in time.
    int wait() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!status_ && pump(deadline)) {
        }
        if (!status_) {
            ADD_FAILURE() << "the program did not end:\n" << ::testing::PrintToString(shown_);
            return -1;
        }
        return *status_;
    }

    // The terminal's settings now.
    termios settings() const {
        termios now{};
        ::tcgetattr(terminal_, &now);
        return now;
    }

    const std::string& shown() const { return shown_; }

private:
    // False at the deadline, or once the program has ended and all it showed is read.
    bool pump(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{master_, POLLIN, 0}, {status_ ? -1 : process_, POLLIN, 0}};
        if (::poll(fds, 2, status_ ? 0 : static_cast<int>(left.count())) <= 0) return false;
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const auto got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) shown_.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (fds[1].revents != 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        return false;
    }

    int master_ = -1;
    int terminal_ = -1;  // the program's terminal, held open by the test
    int process_ = -1;   // a descriptor that becomes readable when the program ends
    pid_t pid_ = -1;
    pid_t program_ = -1;  // pid_, or the job under it
    std::optional<int> status_;
    std::string shown_;
};

// What a terminal shows after `output`, every row it ever had (nothing scrolls off): the
// characters, the line feeds, the cursor's moves, the inserting, deleting and erasing that the
// line editor uses. `widths`: from which byte of the output on the terminal is how many columns wide (the first
// from byte 0); made narrower, it cuts its rows (it does not wrap them again), as xterm does.
inline std::vector<std::string> screenRows(const std::string& output, std::vector<std::pair<std::size_t, std::size_t>> widths) {
    std::size_t columns = widths.front().second;
    std::size_t nextWidth = 1;
    std::vector<std::u32string> rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    bool wrapPending = false;  // a character written in the last column: the next one wraps
    const auto cell = [&]() -> char32_t& {
        while (rows.size() <= row) rows.emplace_back();
        if (rows[row].size() <= column) rows[row].resize(column + 1, U' ');
        return rows[row][column];
    };
    for (std::size_t i = 0; i < output.size();) {
        while (nextWidth < widths.size() && widths[nextWidth].first <= i) {
            columns = widths[nextWidth++].second;
            for (auto& cells : rows) {
                if (cells.size() > columns) cells.resize(columns);
            }
            column = std::min(column, columns - 1);
            wrapPending = false;
        }
        const auto c = static_cast<unsigned char>(output[i]);
        if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7e)) ++end;
            if (end >= output.size()) break;
            const std::string parameters = output.substr(i + 2, end - i - 2);
            const std::size_t n = parameters.empty() || parameters[0] == '?' ? 1 : std::max(1ul, std::strtoul(parameters.c_str(), nullptr, 10));
            wrapPending = false;
            switch (output[end]) {
            case 'A': row = row >= n ? row - n : 0; break;
            case 'B': row += n; break;
            case 'C': column = std::min(column + n, columns - 1); break;
            case 'D': column = column >= n ? column - n : 0; break;
            case 'G': column = std::min(n - 1, columns - 1); break;
            case '@':  // blanks inserted at the cursor, the rest of the row moved right (and cut)
                if (row < rows.size() && rows[row].size() > column) {
                    rows[row].insert(column, n, U' ');
                    if (rows[row].size() > columns) rows[row].resize(columns);
                }
                break;
            case 'P':  // characters deleted at the cursor, the rest of the row moved left
                if (row < rows.size() && rows[row].size() > column) rows[row].erase(column, std::min(n, rows[row].size() - column));
                break;
            case 'K':
                if (row < rows.size() && rows[row].size() > column) rows[row].resize(column);
                break;
            case 'J':
                if (row < rows.size() && rows[row].size() > column) rows[row].resize(column);
                if (rows.size() > row + 1) rows.resize(row + 1);
                break;
            default: break;
            }
            i = end + 1;
            continue;
        }
        if (c == '\x1b') {
            i += 2;
            continue;
        }
        if (c == '\r') {
            column = 0;
            wrapPending = false;
        } else if (c == '\n') {
            ++row;
            wrapPending = false;
        } else if (c == '\b') {
            if (column > 0) --column;
            wrapPending = false;
        } else if (c >= 0x20) {
            // A character of UTF-8 takes one column.
            std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
            char32_t code = length == 1 ? c : c & (0x7f >> length);
            for (std::size_t k = 1; k < length && i + k < output.size(); ++k) code = (code << 6) | (output[i + k] & 0x3f);
            if (wrapPending) {
                column = 0;
                ++row;
                wrapPending = false;
            }
            cell() = code;
            if (column + 1 < columns) {
                ++column;
            } else {
                wrapPending = true;
            }
            i += length;
            continue;
        }
        ++i;
    }
    std::vector<std::string> text;
    for (const auto& cells : rows) {
        std::string line;
        for (char32_t code : cells) {
            if (code < 0x80) {
                line += static_cast<char>(code);
            } else {
                line += '?';  // the tests look at ASCII rows
            }
        }
        text.push_back(line);
    }
    return text;
}

inline std::vector<std::string> screenRows(const std::string& output, std::size_t columns) { return screenRows(output, {{0, columns}}); }

}  // namespace app::test
