#pragma once
// The program's command line.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct ProgramOptions {
    std::optional<std::string> deviceName;               // --device: the phone model to present as, or "list"
    std::optional<std::filesystem::path> framesFile;     // --frames: none for the demonstration sequence
    std::optional<int> seconds;                          // --seconds: none to run until interrupted
    std::optional<double> luxMeterSimLux;                // --lux-meter-sim: a simulated lux meter's reading (lux)
    bool help = false;                                   // --help
    std::vector<std::string> launchArguments;            // the bare words and those after "--", in order

    // The arguments after the program's name, as Linux programs take them: "--name value" or
    // "--name=value"; an error text for an unknown option (a word beginning with "-") or an
    // incomplete or malformed one. Bare words, and every word after "--", belong to the
    // application: they are kept in `launchArguments`.
    static std::variant<ProgramOptions, std::string> parse(const std::vector<std::string>& arguments);
    // The help text; `dataFolder` is the data folder this run would use.
    static std::string usage(const std::filesystem::path& dataFolder);

    static constexpr int maximumSeconds = 31'536'000;  // a year
    static constexpr double maximumLuxMeterReading = 200'000;  // lux, beyond daylight
};

}  // namespace app
