/*
 * Parses one typed console line into a ConsoleCommand or a one-line error text, and builds the
 * command summary for help. parse trims the line and splits off the verb with firstWord. For most
 * verbs it then takes the numbers off the end with lastWord, so that a NAME keeps its inner
 * spaces, and nameFrom removes the optional quotes from what is left. Fractional numbers go
 * through readNumber with a per-command limit. kCommands is the one table that both the
 * unknown-command answer and summary() read, so a new verb needs an entry there as well as a
 * branch in parse.
 */
#include "app/ConsoleCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "app/MessageText.h"

namespace app {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Carriage returns are stripped like blanks, so a line ending in "\r\n" loses its '\r'; only the
// two ends are touched, never the inside.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The first word and the rest of the line after the blanks that follow it.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    // For "hold Ok 2" this gives {"hold", "Ok 2"}; with no blank at all, the rest is empty.
    return {text.substr(0, end), trimmed(text.substr(end))};
}

// The last word and what comes before it, without the blanks between.
std::pair<std::string_view, std::string_view> lastWord(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && !isBlank(text[start - 1])) --start;
    // For "Step 2 3" this gives {"3", "Step 2"}; a single word gives {word, ""}, and callers read
    // that empty part as missing arguments.
    return {text.substr(start), trimmed(text.substr(0, start))};
}

// NAME as typed: as it is, or, in double quotes, what they hold, a backslash escaping a quote or
// a backslash (`"Accept and continue"`, `"Say \"hi\""`). An error text for a quote left open
// or words after the closing one.
std::variant<std::string, std::string> nameFrom(std::string_view typed) {
    using Result = std::variant<std::string, std::string>;
    // Only a leading quote starts the quoted form, so `Say "hi"` stays as typed. An empty text
    // becomes an empty name, which is how a swipe without NAME gets one.
    if (typed.empty() || typed.front() != '"') return Result(std::in_place_index<0>, typed);
    std::string name;
    for (std::size_t i = 1; i < typed.size(); ++i) {
        const char c = typed[i];
        // A backslash before any other character is kept as it is: `"a\b"` gives `a\b`.
        if (c == '\\' && i + 1 < typed.size() && (typed[i + 1] == '"' || typed[i + 1] == '\\')) {
            name += typed[++i];
        } else if (c == '"') {
            // The closing quote must be the last character; callers pass trimmed text, so trailing
            // blanks never count here.
            if (i + 1 != typed.size()) {
                return Result(std::in_place_index<1>,
                              "nothing may follow the closing quote of a NAME, not " + quotedForMessage(trimmed(typed.substr(i + 1))));
            }
            if (name.empty()) return Result(std::in_place_index<1>, "a NAME in quotes needs a name between them");
            return Result(std::in_place_index<0>, std::move(name));
        } else {
            name += c;
        }
    }
    // Reached when the loop runs out without a closing quote, including a lone `"`.
    return Result(std::in_place_index<1>, "a NAME in quotes needs its closing quote: " + quotedForMessage(typed.substr(1)));
}

std::string badNumber(std::string_view what, std::string_view word, std::string_view range) {
    return std::string(what) + " must be " + std::string(range) + ", not " + quotedForMessage(word);
}

std::optional<ConsoleCommand::Direction> directionNamed(std::string_view word) {
    using Direction = ConsoleCommand::Direction;
    if (word == "left") return Direction::left;
    if (word == "right") return Direction::right;
    if (word == "up") return Direction::up;
    if (word == "down") return Direction::down;
    return std::nullopt;
}

std::optional<double> number(std::string_view word, double limit) { return ConsoleCommand::readNumber(word, limit); }

// Every command, in the order --help and `help` show them; the unknown command's answer names
// them in this order too.
struct CommandHelp {
    const char* verb;
    const char* usage;
    const char* what;
};
// The row order is also the order of the lines in summary().
constexpr CommandHelp kCommands[] = {
    {"tap", "tap NAME [N]", "a tap on the button, label or field NAME (N taps in a row, 0.1 s apart)"},
    {"hold", "hold NAME SECONDS", "touch NAME and lift the finger SECONDS later"},
    {"swipe", "swipe left|right|up|down [NAME]", "swipe the pages or the list NAME (or under the middle)"},
    {"drag", "drag NAME DX DY", "put the finger on NAME, move it by DX, DY points, lift it"},
    {"pick", "pick NAME ROW", "turn the picker NAME to row ROW, or choose segment ROW (0 is the first)"},
    {"type", "type TEXT", "type TEXT into the field being edited (tap it first)"},
    {"message", "message NAME TEXT", "the page on screen posts TEXT to its script handler NAME"},
    {"volume", "volume up|down", "press a volume button of the device"},
    {"wait", "wait SECONDS", "let the application run before the next command"},
    {"show", "show [frames]", "print the screen now (frames: where each view lies, x,y width×height in points)"},
    {"help", "help", "these commands"},
    {"quit", "quit", "end the program (status 0)"},
};

// Every command, for the answer to an unknown one: `help` among them, for whoever does not know
// it yet.
std::string commandNames() {
    std::string names;
    for (const auto& command : kCommands) names += std::string(names.empty() ? "" : ", ") + command.verb;
    return names;
}

// The columns a text of UTF-8 takes: one for each character.
std::size_t columnsOf(std::string_view text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "×", which is two
    // bytes, takes one column.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

}  // namespace

std::optional<double> ConsoleCommand::readNumber(std::string_view word, double limit) {
    double value = 0;
    const char* end = word.data() + word.size();
    // The general format accepts both fixed ("0.5") and scientific ("1e5") forms. from_chars takes
    // no leading '+', and the "inf" and "nan" it does parse are turned away by isfinite below.
    const auto [rest, error] = std::from_chars(word.data(), end, value, std::chars_format::general);
    // Checking rest against end rejects trailing characters such as "5s". The limit bounds the
    // magnitude only, so negative values pass here and callers reject them where needed.
    if (word.empty() || error != std::errc() || rest != end || !std::isfinite(value) || std::fabs(value) > limit) {
        return std::nullopt;
    }
    return value;
}

std::variant<std::monostate, ConsoleCommand, std::string> ConsoleCommand::parse(std::string_view line) {
    // The length is checked before trimming, so outer blanks count toward the limit.
    if (line.size() > maximumLineLength) return "the line is longer than " + std::to_string(maximumLineLength) + " bytes";
    line = trimmed(line);
    if (line.empty() || line.front() == '#') return std::monostate{};
    const auto words = firstWord(line);
    const std::string_view verb = words.first;
    const std::string_view rest = words.second;
    const std::string seconds = "a number of seconds from 0 to " + std::to_string(static_cast<int>(maximumSeconds));
    ConsoleCommand command;
    const auto needs = [&](const char* usage) { return std::string(verb) + " needs " + usage; };
    std::string nameError;
    // Returns false with the error text in problem, so that each branch can return that text as
    // parse's result.
    const auto setName = [](ConsoleCommand& to, std::string_view typed, std::string& problem) {
        auto name = nameFrom(typed);
        if (name.index() == 1) {
            problem = std::get<1>(std::move(name));
            return false;
        }
        to.name = std::get<0>(std::move(name));
        return true;
    };

    if (verb == "tap") {
        if (rest.empty()) return needs("a NAME");
        command.kind = Kind::tap;
        std::string_view named = rest;
        const auto [word, name] = lastWord(rest);
        // A count is read only when there are at least two words and the last is all digits. So
        // "tap 3" taps a thing named 3, "tap Step 2" taps Step twice, and "-1" stays part of the
        // name. Digit strings too large for int fail in from_chars and get the same range message
        // as 0 or 101.
        if (!name.empty() && word.find_first_not_of("0123456789") == std::string_view::npos) {
            int count = 0;
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
            if (error != std::errc() || end != word.data() + word.size() || count < 1 || count > maximumTaps) {
                return badNumber("N", word, "a number of taps from 1 to " + std::to_string(maximumTaps));
            }
            named = name;
            command.count = count;
        }
        if (!setName(command, named, nameError)) return nameError;
    } else if (verb == "hold") {
        const auto [word, name] = lastWord(rest);
        // An empty name means the line had fewer than two words after the verb.
        if (name.empty()) return needs("a NAME and SECONDS");
        const auto value = number(word, maximumSeconds);
        // A negative number passes readNumber's ±limit check, so it is rejected here.
        if (!value || *value < 0) return badNumber("SECONDS", word, seconds);
        command.kind = Kind::hold;
        if (!setName(command, name, nameError)) return nameError;
        command.seconds = *value;
    } else if (verb == "swipe") {
        // The direction comes first, so here the split is from the front; the rest, possibly
        // empty, is the NAME.
        const auto [word, name] = firstWord(rest);
        const auto towards = directionNamed(word);
        if (!towards) return "swipe needs left, right, up or down, not " + quotedForMessage(word);
        command.kind = Kind::swipe;
        command.direction = *towards;
        if (!setName(command, name, nameError)) return nameError;
    } else if (verb == "drag") {
        // Two words are taken off the end: "drag Save as 10 -5" gives dy -5, dx 10 and NAME "Save
        // as".
        const auto [dyWord, before] = lastWord(rest);
        const auto [dxWord, name] = lastWord(before);
        if (name.empty()) return needs("a NAME, DX and DY");
        const std::string distance = "a distance in points within ±" + std::to_string(static_cast<int>(maximumDistance));
        const auto dx = number(dxWord, maximumDistance);
        if (!dx) return badNumber("DX", dxWord, distance);
        const auto dy = number(dyWord, maximumDistance);
        if (!dy) return badNumber("DY", dyWord, distance);
        command.kind = Kind::drag;
        if (!setName(command, name, nameError)) return nameError;
        command.dx = *dx;
        command.dy = *dy;
    } else if (verb == "pick") {
        const auto [word, name] = lastWord(rest);
        if (name.empty()) return needs("a NAME and a ROW");
        // The integer parse accepts "-1", which the row < 0 check then rejects; a '+' sign or a
        // fraction fails the parse.
        int row = -1;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), row);
        if (word.empty() || error != std::errc() || end != word.data() + word.size() || row < 0) {
            return badNumber("ROW", word, "a row number from 0");
        }
        command.kind = Kind::pick;
        if (!setName(command, name, nameError)) return nameError;
        command.row = row;
    } else if (verb == "type") {
        // What follows the one blank after the word, as typed (inner and outer blanks too).
        const auto start = line.find_first_of(" \t");
        if (start == std::string_view::npos || start + 1 >= line.size()) return needs("a TEXT");
        command.kind = Kind::type;
        command.text = line.substr(start + 1);
    } else if (verb == "message") {
        // A handler name is one word; the text is the rest of the line, and may be empty.
        const auto [name, text] = firstWord(rest);
        // The handler name does not go through nameFrom, so quotes stay part of it as typed.
        if (name.empty()) return needs("a handler NAME and a TEXT");
        command.kind = Kind::message;
        command.name = name;
        command.text = text;
    } else if (verb == "volume") {
        // The whole rest must be one direction word, so "volume up now" is an error.
        const auto button = directionNamed(rest);
        if (!button || *button == Direction::left || *button == Direction::right) {
            return "volume needs up or down, not " + quotedForMessage(rest);
        }
        command.kind = Kind::volume;
        command.direction = *button;
    } else if (verb == "wait") {
        // As with volume, the whole rest must be the number, so "wait 2 s" is rejected.
        const auto value = number(rest, maximumSeconds);
        if (!value || *value < 0) return badNumber("SECONDS", rest, seconds);
        command.kind = Kind::wait;
        command.seconds = *value;
    } else if (verb == "show" && rest == "frames") {
        command.kind = Kind::show;
        command.withFrames = true;
    } else if (verb == "show" || verb == "quit" || verb == "help") {
        if (!rest.empty()) return std::string(verb) + (verb == "show" ? " takes nothing or frames after it" : " takes nothing after it");
        command.kind = verb == "show" ? Kind::show : verb == "quit" ? Kind::quit : Kind::help;
    } else {
        // Lists every verb from kCommands, in table order and separated by ", ".
        return "unknown command " + quotedForMessage(verb) + " (commands: " + commandNames() + ")";
    }
    return command;
}

std::string ConsoleCommand::summary() {
    // The usage, then what the command does, wrapped at the words so that no line passes
    // summaryWidth columns: the lines after the first begin under its start.
    constexpr std::size_t kIndent = 2;
    constexpr std::size_t kWhatColumn = 35;
    std::string text;
    for (const auto& command : kCommands) {
        std::string line = std::string(kIndent, ' ') + command.usage;
        // The usage is followed by at least two blanks and padded out to column 35, so a usage
        // longer than 33 characters pushes its text further right.
        line.resize(std::max(line.size() + 2, kWhatColumn), ' ');
        // Columns rather than bytes are counted, since the "what" texts hold multibyte characters
        // such as "×" and "±".
        std::size_t columns = columnsOf(line);
        bool lineBegun = false;
        std::string_view what = command.what;
        while (!what.empty()) {
            // Words are split on single spaces only; the texts in kCommands have no tabs or double
            // spaces.
            const auto space = what.find(' ');
            const std::string_view word = what.substr(0, space);
            what = space == std::string_view::npos ? std::string_view{} : what.substr(space + 1);
            // The lineBegun test puts a word wider than the remaining room alone on a new line
            // rather than breaking it, so every word is placed and the loop always ends.
            if (lineBegun && columns + 1 + columnsOf(word) > summaryWidth) {
                text += line + "\n";
                // Continuation lines start under the first word of the text, at kWhatColumn.
                line = std::string(kWhatColumn, ' ');
                columns = kWhatColumn;
                lineBegun = false;
            }
            if (lineBegun) {
                line += ' ';
                ++columns;
            }
            line += word;
            columns += columnsOf(word);
            lineBegun = true;
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace app
