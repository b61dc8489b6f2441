// The program's start-up: from spawning `vantelo --help` to its first byte of output, as a ratio
// to spawning `/bin/true` until it has ended, measured in the same run, alternately, so that
// both see the same machine. Reports the medians and the ratio against its target; exits 1 when
// the ratio misses it.
//
//   startup_bench [RUNS]     (default 200)
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTarget = 25.0;  // × /bin/true

// Spawns the command with its standard output on a pipe; the time until the first byte arrives
// (or, for a command that prints nothing, until it ends), in microseconds.
double timeToFirstOutput(const std::vector<std::string>& command) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + command.front());
    }
    char buffer[4096];
    pollfd fd{out[0], POLLIN, 0};
    ::poll(&fd, 1, 60'000);
    const auto firstOutput = Clock::now();
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(command.front() + " failed");
    return std::chrono::duration<double, std::micro>(firstOutput - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::vector<std::string> program = {VANTELO_PROGRAM, "--help"};
    const std::vector<std::string> baseline = {"/bin/true"};
    try {
        // One of each first: the files are in the page cache for every measured run.
        timeToFirstOutput(program);
        timeToFirstOutput(baseline);
        std::vector<double> programTimes;
        std::vector<double> baselineTimes;
        for (int i = 0; i < runs; ++i) {
            baselineTimes.push_back(timeToFirstOutput(baseline));
            programTimes.push_back(timeToFirstOutput(program));
        }
        const double ratio = median(programTimes) / median(baselineTimes);
        std::printf("start-up to first output: vantelo --help %.2f ms, /bin/true %.2f ms (medians of %d)\n",
                    median(programTimes) / 1000, median(baselineTimes) / 1000, runs);
        std::printf("StartupToFirstOutput  x_true %.1f  target %.0f  %s\n", ratio, kTarget,
                    ratio <= kTarget ? "ok" : "MISSED");
        return ratio <= kTarget ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 2;
    }
}
