#include "app/ProgramOptions.h"

#include <charconv>

namespace app {
namespace {

// A whole number of seconds from 1 up to the maximum, written in plain digits.
std::optional<int> parseSeconds(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value < 1 || value > ProgramOptions::maximumSeconds) return std::nullopt;
    return value;
}

}  // namespace

std::variant<ProgramOptions, std::string> ProgramOptions::parse(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        // Everything else is the application's (such as "automated-screenshots"), and it
        // ignores what it does not know, as launch arguments are on the phone.
        if (argument != "--device" && argument != "--frames" && argument != "--seconds") continue;
        if (i + 1 >= arguments.size()) return argument + " needs a value";
        const std::string& value = arguments[++i];
        if (argument == "--device") {
            options.deviceName = value;
        } else if (argument == "--frames") {
            if (value.empty()) return "--frames needs a file";
            options.framesFile = value;
        } else {
            options.seconds = parseSeconds(value);
            if (!options.seconds) {
                return "--seconds needs a whole number from 1 to " + std::to_string(maximumSeconds) + ", not \"" + value + "\"";
            }
        }
    }
    return options;
}

std::string ProgramOptions::usage() {
    return "usage: vantelo [--frames FILE] [--seconds N] [--device NAME] [automated-screenshots]\n"
           "\n"
           "Runs the light meter as a phone would and prints, once a second, the illuminance (lux and\n"
           "foot-candles), the PPFD, the DLI and the colour temperature, with the light source and\n"
           "whether a diffuser covers the camera.\n"
           "\n"
           "  --frames FILE          a recorded frame sequence (JSON) for the camera; the\n"
           "                         demonstration sequence by default\n"
           "  --seconds N            stop after N seconds; without it, run until interrupted\n"
           "  --device NAME          present as this phone model (\"iPhone 14\" or \"iPhone15,2\")\n"
           "  automated-screenshots  screenshot mode: fixed settings and a still test frame, no camera\n"
           "\n"
           "Other arguments are handed to the application, which ignores those it does not know.\n"
           "Ctrl-C or SIGTERM ends it after storing its settings (twice: at once).\n"
           "\n"
           "Exit status: 0 when done, 1 when the camera fails, 2 for bad arguments or input files.\n";
}

}  // namespace app
