#pragma once
// The program's output read back: screens, each under a heading line ("   0.1 s  at launch" for
// the first, "   3 s" once a second, "   1.2 s  after \"swipe left\"" after a command). Under a heading of the seconds comes a whole
// screen (its first line a "[Controller]") or only the lines that changed since the screen before,
// which are read into it as a person reads them (app::applyScreenChanges).
#include <regex>
#include <string>
#include <vector>

#include "app/ScreenChanges.h"

namespace app::test {

// Lines of a screen may begin with digits too (the developer screen's raw values), so the whole
// form is matched.
inline bool isHeading(const std::string& line) {
    static const std::regex heading(R"(^ *[0-9]+(\.[0-9])? s(  after ".*"|  at launch)?$)");
    return std::regex_match(line, heading);
}

// The whole screen as it stood at the last heading that holds `heading` (any heading by default).
inline std::vector<std::string> lastScreen(const std::vector<std::string>& lines, const std::string& heading = "") {
    std::string current;
    std::string found;
    for (auto line = lines.begin(); line != lines.end();) {
        if (!isHeading(*line)) {
            ++line;
            continue;
        }
        const bool wanted = line->find(heading) != std::string::npos;
        std::string block;
        for (++line; line != lines.end() && !isHeading(*line); ++line) block += *line + "\n";
        current = block.starts_with('[') ? block : applyScreenChanges(current, block);
        if (wanted) found = current;
    }
    std::vector<std::string> screen;
    for (std::size_t start = 0; start < found.size();) {
        const auto end = found.find('\n', start);
        screen.push_back(found.substr(start, end - start));
        start = end + 1;
    }
    return screen;
}

}  // namespace app::test
