#pragma once
// The program's command line.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct ProgramOptions {
    std::optional<std::string> deviceName;               // --device: the phone model to present as
    std::optional<std::filesystem::path> framesFile;     // --frames: none for the demonstration sequence
    std::optional<int> seconds;                          // --seconds: none to run until interrupted
    bool help = false;                                   // --help

    // The arguments after the program's name; an error text for an option of the host's own
    // that is incomplete or malformed. Other arguments belong to the application and are skipped.
    static std::variant<ProgramOptions, std::string> parse(const std::vector<std::string>& arguments);
    static std::string usage();

    static constexpr int maximumSeconds = 31'536'000;  // a year
};

}  // namespace app
