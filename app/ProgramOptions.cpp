/*
 * Turns the words after the program's name into ProgramOptions and writes the help text. parse
 * walks the words once, left to right: bare words and every word after "--" go to launchArguments
 * in order, "--help" or "-h" sets help, and the four valued options take their value after "=" or
 * from the next word, checked by the readers below. The first problem found ends the walk with an
 * error text in place of the options. usage only puts text together, with the command list from
 * ConsoleCommand::summary() and the data folder from its caller.
 */
#include "app/ProgramOptions.h"

#include <cmath>
#include <string_view>

#include "app/ConsoleCommand.h"
#include "app/MessageText.h"

namespace app {
namespace {

// Numbers are read as the touch console reads them ("432.1", "1e5"), so that one number means
// the same on the command line and at the console.

// A whole number of seconds from 1 up to the maximum ("3", "3.0", "1e2").
std::optional<int> parseSeconds(const std::string& text) {
    // readNumber is handed maximumSeconds as the upper bound; here a value below 1 or with a
    // fraction is refused, so "3.0" and "1e2" give 3 and 100, while "2.5" and "0" give none.
    const auto value = ConsoleCommand::readNumber(text, ProgramOptions::maximumSeconds);
    if (!value || *value < 1 || *value != std::floor(*value)) return std::nullopt;
    return static_cast<int>(*value);
}

// An illuminance from 0 up to the maximum.
std::optional<double> parseLux(const std::string& text) {
    // Only a negative value is refused here, so 0 lux is taken; the upper bound is left to
    // readNumber, as for seconds.
    const auto value = ConsoleCommand::readNumber(text, ProgramOptions::maximumLuxMeterReading);
    if (!value || *value < 0) return std::nullopt;
    return *value;
}

// Besides --help and -h, these are the only names parse knows; any other word starting with "-"
// ends it with "unknown option".
bool takesValue(std::string_view name) {
    return name == "--device" || name == "--frames" || name == "--seconds" || name == "--lux-meter-sim";
}

}  // namespace

std::variant<ProgramOptions, std::string> ProgramOptions::parse(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    // Set by "--": from then on every word, even one starting with "-", is a launch argument.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Bare words belong to the application (such as "automated-screenshots"), which
        // ignores what it does not know, as launch arguments are on the phone; so does every
        // word after "--". A lone "-" is a word too.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.launchArguments.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // The "--" itself is not kept among the launch arguments.
            optionsEnded = true;
            continue;
        }
        // "--name=value" is "--name value".
        const auto equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        // The split happens only for words starting with "--", at the first "=":
        // "--frames=a=b.json" names the file "a=b.json", while "-h=x" stays whole and is an
        // unknown option.
        const std::string name = argument.substr(0, equals);
        std::optional<std::string> attached;
        if (equals != std::string::npos) attached = argument.substr(equals + 1);

        if (name == "--help" || name == "-h") {
            // Parsing goes on after --help, so a bad option after it still ends in an error.
            if (attached) return name + " takes no value";
            options.help = true;
            continue;
        }
        if (!takesValue(name)) return "unknown option " + quotedForMessage(name);
        // A value from the next word is taken whatever it looks like: "--frames --seconds 3" names
        // the file "--seconds", and "3" then becomes a launch argument.
        if (!attached && i + 1 >= arguments.size()) return name + " needs a value";
        const std::string value = attached ? *attached : arguments[++i];
        // A repeated option keeps its last value, since each branch overwrites its field.
        if (name == "--device") {
            // An empty value comes from "--device=" or from an empty next word.
            if (value.empty()) return "--device needs a model name (--device list shows them)";
            options.deviceName = value;
        } else if (name == "--frames") {
            if (value.empty()) return "--frames needs a file";
            options.framesFile = value;
        } else if (name == "--lux-meter-sim") {
            options.luxMeterSimLux = parseLux(value);
            if (!options.luxMeterSimLux) {
                // The range in this message is written out by hand and matches
                // maximumLuxMeterReading, so it has to change along with it.
                return "--lux-meter-sim needs an illuminance in lux from 0 to 200000, not " + quotedForMessage(value);
            }
        } else {
            // Only --seconds can reach this branch, since takesValue lets through just the four
            // names.
            options.seconds = parseSeconds(value);
            if (!options.seconds) {
                return "--seconds needs a whole number from 1 to " + std::to_string(maximumSeconds) + ", not " + quotedForMessage(value);
            }
        }
    }
    return options;
}

std::string ProgramOptions::usage(const std::filesystem::path& dataFolder) {
    // The lux range and the exit statuses are written out in the text (0, 1, 2, 4 and 5 as in
    // MeterHost::ExitCode), so a change to those values needs this text changed too.
    return "usage: vantelo [--frames FILE] [--seconds N] [--device NAME] [--lux-meter-sim LUX]\n"
           "               [automated-screenshots]\n"
           "\n"
           "Runs the light meter as a phone would and prints its screen as text (each line a label,\n"
           "button or control with its name) whenever it changes, at most once a second: the PPFD,\n"
           "DLI, illuminance and colour temperature pages with the light source.\n"
           "\n"
           "  --frames FILE          a recorded frame sequence (JSON) for the camera; the\n"
           "                         demonstration sequence by default\n"
           "  --seconds N            stop after N seconds, whatever commands wait; without it, run\n"
           "                         until interrupted\n"
           "  --device NAME          present as this phone model (\"iPhone 14\" or \"iPhone15,2\",\n"
           "                         in any case; iphone14 when only one model is spelled so without\n"
           "                         blanks and punctuation); --device list shows the models\n"
           "  --lux-meter-sim LUX    a simulated Bluetooth lux meter in range that reads LUX (0 to\n"
           "                         200000), for the developer screen's HIOKI button; there is no\n"
           "                         Bluetooth radio otherwise\n"
           "  automated-screenshots  screenshot mode: fixed settings and a still test frame, no camera\n"
           "  -h, --help             this text\n"
           "\n"
           "The terminal is the touch screen: when standard input is a terminal, a pipe or a file,\n"
           "each line is a touch on the screen, which is printed again after it. NAME is a name the\n"
           "screen shows before a colon (measurementValueLabel, holdButton) or a text it shows (PPFD),\n"
           "as it is or in double quotes (tap \"Accept and continue\"). At a terminal the line is\n"
           "edited (arrow keys, history, Ctrl-R to search it) and the output goes above it; Ctrl-D\n"
           "ends the input. The commands (help shows them too):\n" +
           ConsoleCommand::summary() +
           "Example: printf 'swipe left\\nwait 1\\nshow\\nquit\\n' | vantelo automated-screenshots\n"
           "\n"
           "An option's value may also follow an equals sign (--seconds=5). Other words are handed\n"
           "to the application, and so is everything after \"--\"; it knows automated-screenshots\n"
           "and ignores the others (with a line on stderr for each).\n"
           "Ctrl-C or SIGTERM ends it after storing its settings (twice: at once).\n"
           "\n"
           "Data folder: " + dataFolder.string() + "\n"
           "The settings, the analytics reports and the diagnostic log are kept in $VANTELO_HOME,\n"
           "else $XDG_DATA_HOME/vantelo, else ~/.local/share/vantelo; one program at a time uses a\n"
           "data folder. The caches go to $VANTELO_HOME/caches, else $XDG_CACHE_HOME/vantelo, else\n"
           "~/.cache/vantelo.\n"
           "Configuration: each address and value of the configuration (resources/config.json) is\n"
           "replaced by an environment variable VANTELO_ and its key in capitals with dots as\n"
           "underscores (VANTELO_REMOTE_CONTROL_SERVER_URL=wss://lab.example:8443); a value not of\n"
           "the key's kind is refused with a line on stderr.\n"
           "\n"
           "Exit status: 0 when done; 1 when the camera fails; 2 for bad arguments or input files, or\n"
           "when another program uses the data folder; 4 when commands came from a pipe or a file and\n"
           "the console refused one of them or left some unrun at the end (a line says how many);\n"
           "5 when standard output cannot be written (a full disk, a closed pipe); 128 + a signal's\n"
           "number on a second Ctrl-C or another signal that ends the program.\n";
}

}  // namespace app
