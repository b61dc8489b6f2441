// Every console example of README.md, run as written with the built program in place of
// scripts/run.sh, so that the README cannot drift from the program.
//
// Which blocks run: the ```sh blocks that run scripts/run.sh and no other script of scripts/.
// The others (scripts/test.sh, scripts/fuzz.sh, scripts/bench.sh, scripts/cpu.sh,
// scripts/memory.sh) build, test or measure for minutes and are run in their own right.
//
// In what order: a block that reads a shell variable an earlier block sets (`first=$(mktemp -d)`)
// runs after it in the same shell, as a reader pasting them in order would; every such chain,
// and every block on its own, runs side by side with the others, so that the whole takes about
// as long as the longest chain (the examples run in real time, until their `quit`).
//
// What fails: a status other than 0 (the program ends with 4 when the console refused a command
// from the pipe) and any line on standard error but the notice that the input has ended.
//
// The shells get a temporary folder of the test's as TMPDIR and HOME, so `mktemp -d` and a
// forgotten VANTELO_HOME stay in it, English as the desktop's language (the examples tap texts
// of the English screens), and every address of the configuration on a closed port of loopback,
// so that nothing reaches the internet.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

#ifndef VANTELO_PROGRAM
#error "VANTELO_PROGRAM names the built program (tests/scripts/CMakeLists.txt)"
#endif

extern char** environ;

namespace {
namespace fs = std::filesystem;

// Generous: the longest chain runs for about 40 s of its own, the checked build starts slowly
// under the sanitizers, and CI runs other tests beside it.
constexpr auto kPatience = std::chrono::seconds(300);

constexpr const char* kEndOfInputNotice = "vantelo: end of input: ";

// The variables the shells get from the test in a form of their own.
constexpr const char* kReplaced[] = {"VANTELO_", "XDG_", "HOME=", "TMPDIR=", "LANGUAGE=", "LC_ALL=", "LANG="};

struct Block {
    int line = 0;  // of the opening fence in README.md
    std::string text;
};

std::vector<Block> shellBlocks(const std::string& readme) {
    std::vector<Block> blocks;
    std::istringstream lines(readme);
    std::optional<Block> open;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!open && line == "```sh") {
            open = Block{number, {}};
        } else if (open && line == "```") {
            blocks.push_back(std::move(*open));
            open.reset();
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

// The rule of the file's comment: scripts/run.sh and no other script of scripts/.
bool isConsoleExample(const std::string& text) {
    bool runs = false;
    for (auto at = text.find("scripts/"); at != std::string::npos; at = text.find("scripts/", at + 1)) {
        if (text.compare(at, 14, "scripts/run.sh") != 0) return false;
        runs = true;
    }
    return runs;
}

bool isNameCharacter(char c, bool first) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
}

// The shell variable name that begins at `at`, if one does.
std::string nameAt(const std::string& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isNameCharacter(text[end], end == at)) ++end;
    return text.substr(at, end - at);
}

// The variables the block reads: $NAME and ${NAME...}.
std::set<std::string> variablesRead(const std::string& text) {
    std::set<std::string> names;
    for (auto at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        const std::size_t start = at + 1 < text.size() && text[at + 1] == '{' ? at + 2 : at + 1;
        if (auto name = nameAt(text, start); !name.empty()) names.insert(name);
    }
    return names;
}

// The variables the block sets: NAME= at the start of a line.
std::set<std::string> variablesSet(const std::string& text) {
    std::set<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const auto name = nameAt(line, start);
        if (!name.empty() && line.compare(start + name.size(), 1, "=") == 0) names.insert(name);
    }
    return names;
}

// The console examples in chains, in README order within each.
std::vector<std::vector<Block>> chains(const std::vector<Block>& blocks) {
    std::vector<std::vector<Block>> result;
    std::map<std::string, std::size_t> chainSetting;  // variable → the chain whose block sets it
    for (const Block& block : blocks) {
        std::optional<std::size_t> chain;
        for (const auto& name : variablesRead(block.text)) {
            if (auto found = chainSetting.find(name); found != chainSetting.end()) chain = found->second;
        }
        if (!chain) {
            chain = result.size();
            result.emplace_back();
        }
        result[*chain].push_back(block);
        for (const auto& name : variablesSet(block.text)) chainSetting[name] = *chain;
    }
    return result;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// One chain in a shell of its own: its blocks as written, each followed by a line on standard
// error with its status, which also closes what it wrote there.
class Shell {
public:
    Shell(const std::vector<Block>& blocks, const fs::path& folder, const std::vector<std::string>& environment)
        : out_(folder / "stdout.txt") {
        std::string script;
        for (const Block& block : blocks) {
            script += "{\n" + replaceAll(block.text, "scripts/run.sh", std::string("'") + VANTELO_PROGRAM + "'") + "}\n";
            script += "echo \"" + marker(block) + "$?\" >&2\n";
        }
        int err[2];
        if (::pipe(err) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        posix_spawn_file_actions_addclose(&actions, err[1]);
        // A group of its own, so that a chain that hangs is ended with all its programs.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        std::vector<std::string> arguments{"bash", "-c", script};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment;
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const int failed = ::posix_spawn(&pid_, "/bin/bash", &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(err[1]);
        err_ = err[0];
        if (failed != 0) throw std::runtime_error("bash could not be started");
    }
    ~Shell() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(err_);
    }

    static std::string marker(const Block& block) { return "readme-example-" + std::to_string(block.line) + "-status="; }

    int descriptor() const { return closed_ ? -1 : err_; }
    bool closed() const { return closed_; }
    void read() {
        char buffer[4096];
        const auto got = ::read(err_, buffer, sizeof buffer);
        if (got <= 0) {
            closed_ = true;
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        } else {
            errText_.append(buffer, static_cast<std::size_t>(got));
        }
    }
    const std::string& errors() const { return errText_; }
    const fs::path& output() const { return out_; }

private:
    fs::path out_;
    pid_t pid_ = -1;
    int err_ = -1;
    bool closed_ = false;
    std::string errText_;
};

// The test's own environment without the program's settings, with the shells' folders, language
// and addresses.
std::vector<std::string> shellEnvironment(const fs::path& folder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        const auto replaced = [&](const char* prefix) { return text.rfind(prefix, 0) == 0; };
        if (!std::any_of(std::begin(kReplaced), std::end(kReplaced), replaced)) variables.push_back(text);
    }
    const std::string closed = "127.0.0.1:9";  // the discard port: nothing listens there
    for (const std::string& variable :
         {"HOME=" + folder.string(), "TMPDIR=" + folder.string(), std::string("LANGUAGE=en_US.UTF-8"),
          "VANTELO_SITE_MAKER_ROOT=http://" + closed, "VANTELO_SITE_BRAND_ROOT=http://" + closed,
          "VANTELO_DATABASE_DEVICE_DATA_ROOT=http://" + closed, "VANTELO_DATABASE_SERIES_ROOT=http://" + closed,
          "VANTELO_REMOTE_CONTROL_SERVER_URL=wss://" + closed}) {
        variables.push_back(variable);
    }
    return variables;
}

TEST(ReadmeExamplesTest, TheBlocksToRunAreTheConsoleExamplesInChainsOfTheVariablesTheyShare) {
    const std::string readme = R"md(text
```sh
scripts/run.sh      # build and run
scripts/test.sh     # every test
```
```sh
VANTELO_HOME=$(mktemp -d) scripts/run.sh --seconds 3
```
```
tap NAME
```
```sh
first=$(mktemp -d)
printf 'quit\n' | VANTELO_HOME=$first scripts/run.sh
```
```sh
scripts/cpu.sh
perf stat -p "$(pgrep -n vantelo)"
```
```sh
printf 'quit\n' | VANTELO_HOME=${first:?} scripts/run.sh
```
)md";
    const auto blocks = shellBlocks(readme);
    ASSERT_EQ(blocks.size(), 5u);
    std::vector<Block> examples;
    for (const auto& block : blocks) {
        if (isConsoleExample(block.text)) examples.push_back(block);
    }
    const auto grouped = chains(examples);
    ASSERT_EQ(grouped.size(), 2u);
    ASSERT_EQ(grouped[0].size(), 1u);
    EXPECT_EQ(grouped[0][0].line, 6);
    ASSERT_EQ(grouped[1].size(), 2u);
    EXPECT_EQ(grouped[1][0].line, 12);
    EXPECT_EQ(grouped[1][1].line, 20);
}

// Whether the commands a block pipes into the program (what `printf` writes before the first
// `|`) end with `quit`; true for a block that pipes none.
bool pipedCommandsEndWithQuit(const std::string& text) {
    const auto printf = text.find("printf ");
    if (printf == std::string::npos) return true;
    std::string commands = text.substr(printf, text.find(" |", printf) - printf);
    while (!commands.empty() && (commands.back() == ' ' || commands.back() == '\n' || commands.back() == '\\')) commands.pop_back();
    return commands.ends_with(" quit") || commands.ends_with(" 'quit'") || commands.ends_with("\\nquit\\n'");
}

// An example ends the program with `quit` once its commands are done: a time given with
// `--seconds` runs on the clock, and a busy machine may take longer over the commands than the
// time their waits add up to, which then ends the program with commands unrun.
TEST(ReadmeExamplesTest, EveryExampleThatPipesCommandsEndsThemWithQuit) {
    struct Case {
        const char* block;
        bool endsWithQuit;
    };
    const Case cases[] = {
        {"printf '%s\\n' 'tap Done' 'wait 1' show quit |\n  VANTELO_HOME=$(mktemp -d) scripts/run.sh\n", true},
        {"printf '%s\\n' 'tap Done' 'wait 1' 'quit' | scripts/run.sh\n", true},
        {"printf 'swipe left\\nwait 1\\nshow\\nquit\\n' | scripts/run.sh automated-screenshots\n", true},
        {"VANTELO_HOME=$(mktemp -d) scripts/run.sh automated-screenshots --seconds 3\n", true},
        {"printf '%s\\n' 'tap Done' 'wait 1' 'show' | scripts/run.sh automated-screenshots --seconds 22\n", false},
        {"printf 'swipe left\\nwait 1\\nshow\\n' | scripts/run.sh automated-screenshots --seconds 3\n", false},
        {"printf '%s\\n' 'tap quit' 'tap closeButton' |\n  scripts/run.sh --seconds 8\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pipedCommandsEndWithQuit(c.block), c.endsWithQuit) << c.block;

    const auto readme = foundation::readFile(fs::path(VANTELO_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme.has_value());
    for (const auto& block : shellBlocks(*readme)) {
        if (isConsoleExample(block.text)) {
            EXPECT_TRUE(pipedCommandsEndWithQuit(block.text)) << "README.md:" << block.line << "\n" << block.text;
        }
    }
}

TEST(ReadmeExamplesTest, EveryConsoleExampleRunsAsWrittenWithoutAComplaint) {
    vantelo::test::TestEnvironment env;
    const auto readme = foundation::readFile(fs::path(VANTELO_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme.has_value());
    std::vector<Block> examples;
    for (const auto& block : shellBlocks(*readme)) {
        if (isConsoleExample(block.text)) examples.push_back(block);
    }
    ASSERT_GE(examples.size(), 5u) << "the README's console examples";

    std::vector<std::unique_ptr<Shell>> shells;
    const auto grouped = chains(examples);
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        const fs::path folder = env.directory() / ("chain-" + std::to_string(i));
        fs::create_directories(folder);
        shells.push_back(std::make_unique<Shell>(grouped[i], folder, shellEnvironment(folder)));
    }
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        std::vector<pollfd> open;
        std::vector<Shell*> owners;
        for (auto& shell : shells) {
            if (shell->closed()) continue;
            open.push_back({shell->descriptor(), POLLIN, 0});
            owners.push_back(shell.get());
        }
        if (open.empty()) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(open.data(), open.size(), static_cast<int>(left.count())) <= 0) break;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (open[i].revents != 0) owners[i]->read();
        }
    }

    for (std::size_t i = 0; i < grouped.size(); ++i) {
        const Shell& shell = *shells[i];
        EXPECT_TRUE(shell.closed()) << "README.md:" << grouped[i].front().line << ": did not end within "
                                    << kPatience.count() << " s";
        // Each block's lines come before its own status line.
        std::istringstream lines(shell.errors());
        std::vector<std::string> complaints;
        std::size_t next = 0;
        for (std::string line; std::getline(lines, line);) {
            if (next < grouped[i].size() && line.rfind(Shell::marker(grouped[i][next]), 0) == 0) {
                const std::string status = line.substr(Shell::marker(grouped[i][next]).size());
                EXPECT_EQ(status, "0") << "README.md:" << grouped[i][next].line << ": the example ended with status " << status;
                for (const auto& complaint : complaints) {
                    ADD_FAILURE() << "README.md:" << grouped[i][next].line << ": " << complaint;
                }
                complaints.clear();
                ++next;
            } else if (line.rfind(kEndOfInputNotice, 0) != 0) {
                complaints.push_back(line);
            }
        }
        EXPECT_EQ(next, grouped[i].size()) << "README.md:" << grouped[i].front().line << ": not every example of the chain ended\n"
                                           << shell.errors();
        for (const auto& complaint : complaints) ADD_FAILURE() << "README.md:" << grouped[i].front().line << ": " << complaint;
        if (::testing::Test::HasFailure()) {
            const auto printed = foundation::readFile(shell.output()).value_or("");
            std::cout << "README.md:" << grouped[i].front().line << ": the last of what it printed:\n"
                      << printed.substr(printed.size() > 3000 ? printed.size() - 3000 : 0) << "\n";
        }
    }
}

}  // namespace
