#pragma once
// The program's output read back: screens, each under a heading line ("   3 s" once a second,
// "   1.2 s  after \"swipe left\"" after a command).
#include <cctype>
#include <string>
#include <vector>

namespace app::test {

inline bool isHeading(const std::string& line) {
    const auto first = line.find_first_not_of(' ');
    return first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first]));
}

// The screen under the last heading that holds `heading` (any heading by default).
inline std::vector<std::string> lastScreen(const std::vector<std::string>& lines, const std::string& heading = "") {
    auto start = lines.end();
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (isHeading(*line) && line->find(heading) != std::string::npos) start = line + 1;
    }
    std::vector<std::string> screen;
    for (auto line = start; line != lines.end() && !isHeading(*line); ++line) screen.push_back(*line);
    return screen;
}

}  // namespace app::test
