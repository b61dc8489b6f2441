// scripts/run.sh on a tiny project of the same layout (a preset "dev", a target "vantelo"), so
// that a broken and a sound build take seconds: what the script says goes to stderr, a failed
// build shows the compiler's error and ends with the status reserved for it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;

constexpr int kBuildFailed = 3;  // documented in scripts/run.sh and the README

struct RunScriptTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    fs::path project = env.directory() / "project";

    RunScriptTest() {
        fs::create_directories(project / "scripts");
        fs::create_directories(project / "app");
        fs::copy_file(fs::path(VANTELO_SOURCE_DIR) / "scripts" / "run.sh", project / "scripts" / "run.sh");
        write("scripts/install-deps.sh", "echo 'nothing to install'\n");
        write("CMakePresets.json", R"({"version": 6,
            "configurePresets": [{"name": "dev", "generator": "Ninja", "binaryDir": "${sourceDir}/build/dev"}],
            "buildPresets": [{"name": "dev", "configurePreset": "dev"}]})");
        // Each configure leaves a line in configured.txt.
        write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(Tiny LANGUAGES CXX)\nadd_subdirectory(app)\n"
                                "file(APPEND ${CMAKE_SOURCE_DIR}/configured.txt \"configured\\n\")\n");
        // Globbed as the real project's sources are, so that each build checks the folder again.
        write("app/CMakeLists.txt", "file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n"
                                    "add_executable(vantelo ${sources})\n");
    }

    void write(const std::string& relative, const std::string& text) { std::ofstream(project / relative) << text; }
    long configures() const {
        const auto text = foundation::readFile(project / "configured.txt").value_or("");
        return std::count(text.begin(), text.end(), '\n');
    }

    struct Outcome {
        int status = -1;
        std::string out;
        std::string err;
    };
    // From `folder` (the fixture's own by default), as a person calls the script from anywhere.
    Outcome run(const std::string& argument, const fs::path& folder = {}) {
        const fs::path out = env.directory() / "out.txt";
        const fs::path err = env.directory() / "err.txt";
        // Only paths this fixture made are in the command.
        const std::string command = "cd '" + (folder.empty() ? env.directory() : folder).string() + "' && bash '" +
                                    (project / "scripts" / "run.sh").string() + "' " + argument + " >'" +
                                    out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = foundation::readFile(out).value_or("");
        outcome.err = foundation::readFile(err).value_or("");
        return outcome;
    }
};

TEST_F(RunScriptTest, ABrokenBuildShowsTheCompilersErrorAndEndsWithItsOwnStatus) {
    write("app/main.cpp", "int main() { return undefined_name; }\n");
    const auto outcome = run("hello");
    EXPECT_EQ(outcome.status, kBuildFailed) << outcome.err;
    EXPECT_EQ(outcome.out, "") << "stdout is the program's alone";
    EXPECT_NE(outcome.err.find("undefined_name"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("run.sh: the build failed"), std::string::npos) << outcome.err;

    // A package may have gone missing: the next start checks them again.
    write("app/main.cpp", "int main() {}\n");
    const auto next = run("hello");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("nothing to install"), std::string::npos) << next.err;
}

TEST_F(RunScriptTest, WhatIsDoneAlreadyIsSkippedAndOnlyTheFirstBuildIsSaidToTakeMinutes) {
    write("app/main.cpp", "#include <cstdio>\nint main(int, char** argv) { std::puts(argv[1]); }\n");
    auto outcome = run("first");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("nothing to install"), std::string::npos) << outcome.err;
    // The slow steps of a first start each say what they do before they do it.
    EXPECT_NE(outcome.err.find("run.sh: checking the build's Debian packages"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("run.sh: configuring the build"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("for the first time"), std::string::npos) << outcome.err;
    EXPECT_EQ(configures(), 1);

    outcome = run("again");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "again\n");
    EXPECT_EQ(outcome.err.find("nothing to install"), std::string::npos) << "the packages were checked\n" << outcome.err;
    EXPECT_EQ(outcome.err, "") << "an up-to-date build has nothing to say";
    EXPECT_EQ(configures(), 1) << "configured again";

    // A changed package list is checked again; changed presets are configured again.
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    fs::last_write_time(project / "scripts" / "install-deps.sh", later);
    fs::last_write_time(project / "CMakePresets.json", later);
    outcome = run("changed");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("nothing to install"), std::string::npos) << outcome.err;
    EXPECT_EQ(configures(), 2) << "not configured again";
}

TEST_F(RunScriptTest, ASoundBuildShowsItsProgressOnStderrAndRunsTheProgram) {
    write("app/main.cpp", "#include <cstdio>\nint main(int, char** argv) { std::puts(argv[1]); return 2; }\n");
    const auto outcome = run("hello");
    EXPECT_EQ(outcome.status, 2) << "the program's own status";
    EXPECT_EQ(outcome.out, "hello\n");
    EXPECT_NE(outcome.err.find("nothing to install"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Linking CXX executable app/vantelo"), std::string::npos) << outcome.err;
}

TEST_F(RunScriptTest, ThePathsGivenMeanWhatTheyMeanInTheCallersFolder) {
    // The program reads the file it is given and says where it runs.
    write("app/main.cpp",
          "#include <filesystem>\n#include <fstream>\n#include <iostream>\n"
          "int main(int, char** argv) { std::ifstream file(argv[1]); if (!file) return 2;\n"
          "  std::cout << file.rdbuf() << std::filesystem::current_path().string() << '\\n'; }\n");
    const fs::path caller = env.directory() / "caller";
    fs::create_directories(caller);
    std::ofstream(caller / "sequence.json") << "the caller's\n";
    const auto outcome = run("sequence.json", caller);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "the caller's\n" + fs::canonical(caller).string() + "\n");
}

}  // namespace
