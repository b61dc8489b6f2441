#pragma once
// One line of the touch console, as a person types it (see TouchConsole). A parser of outside
// input: any line gives a command or one line of error text, never a crash.
//
//   tap NAME [N]              hold NAME SECONDS          swipe left|right|up|down [NAME]
//   drag NAME DX DY           pick NAME ROW              type TEXT
//   wait SECONDS              show [frames]              quit
//   help                      (the commands, one a line, as --help shows them)
//   message NAME TEXT         (on a web view: the page posts TEXT to its handler NAME)
//   volume up|down            (a press on one of the device's volume buttons)
//
// NAME is the rest of the line (an outlet name or a text on screen may hold spaces), up to the
// numbers that end the line; for `tap`, a whole number that ends the line is how many taps (so a
// text ending in a number is tapped once as `tap NAME 1`). NAME may also be written in double
// quotes (`tap "Accept and continue"`, `tap "Step 2" 1`), a backslash escaping a quote or a
// backslash within them; a name that begins with a quote is written so. Words are separated by spaces or tabs;
// a line's outer blanks and a trailing carriage return are ignored; an empty line and a line
// starting with "#" are no command.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace app {

struct ConsoleCommand {
    enum class Kind { tap, hold, swipe, drag, pick, type, wait, show, quit, message, volume, help };
    enum class Direction { left, right, up, down };

    Kind kind = Kind::show;
    std::string name;  // the target; empty for a swipe without one; message: the handler
    std::string text;  // type, message (may be empty)
    double seconds = 0;  // hold, wait
    Direction direction = Direction::left;  // swipe; volume: up or down
    double dx = 0, dy = 0;  // drag, points
    int row = 0;  // pick
    int count = 1;  // tap: how many taps in a row
    bool withFrames = false;  // show: each line with where its view lies

    // Longest wait or hold, and largest drag, a line may ask for.
    static constexpr double maximumSeconds = 86'400;  // s
    static constexpr double maximumDistance = 100'000;  // points
    static constexpr std::size_t maximumLineLength = 4096;  // bytes
    static constexpr int maximumTaps = 100;

    // None for an empty or comment line; an error text for a line that is not a command.
    static std::variant<std::monostate, ConsoleCommand, std::string> parse(std::string_view line);
    // A number as the console reads one, and the program's options too: decimal, with or without
    // a fraction or an exponent ("0.5", "1e5"), within ±`limit`; no hexadecimal, infinity or NaN.
    static std::optional<double> readNumber(std::string_view word, double limit);
    // The commands, one each with what it does (wrapped onto indented lines within
    // summaryWidth columns, for an 80-column terminal), for --help and `help`.
    static std::string summary();
    static constexpr std::size_t summaryWidth = 80;
};

}  // namespace app
