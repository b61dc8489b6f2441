/*
 * Works out the short form of a changed text snapshot and reads it back. read splits a snapshot
 * into headings (lines starting with "[") and entries, each one view's line with its indented
 * follow-on lines, tagged with the heading it falls under. screenChanges keeps the lines two
 * snapshots share, found as a longest common subsequence, and writes the added lines plus "(gone)"
 * lines for the removed ones. It accepts the result only if applyScreenChanges, replaying it onto
 * the old snapshot, gives the new one, ignoring order within each part.
 */
#include "app/ScreenChanges.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace app {
namespace {

constexpr std::string_view kGone = "(gone) ";

// One view's line, with the further lines of a text of several lines ("    ..."), each ending in
// "\n"; `part` is the screen (heading) it belongs to.
struct Entry {
    // Index into headings; 0 also when there is no heading.
    std::size_t part = 0;
    std::string text;
};

struct Screen {
    std::vector<std::string> headings;  // "[MainViewController]", one per controller shown
    std::vector<Entry> entries;
};

Screen read(const std::string& text) {
    Screen screen;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.starts_with('[')) {
            screen.headings.emplace_back(line);
        } else if (line.starts_with("   ") && !screen.entries.empty()) {
            screen.entries.back().text.append(line).append("\n");
        } else {
            const std::size_t part = screen.headings.empty() ? 0 : screen.headings.size() - 1;
            screen.entries.push_back({part, std::string(line) + "\n"});
        }
    }
    return screen;
}

std::string_view firstLine(const std::string& text) {
    const std::string_view all(text);
    return all.substr(0, all.find('\n'));
}

// The view a line is about: its kind and name, before the colon.
std::string_view keyOf(const std::string& text) {
    const auto line = firstLine(text);
    const auto colon = line.find(": ");
    // The key keeps the colon and blank: "  label x: 1" has the key "  label x: ", and a line
    // without ": " is its own key.
    return colon == std::string_view::npos ? line : line.substr(0, colon + 2);
}

std::size_t countKey(const std::vector<Entry>& entries, std::string_view key) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& entry) { return keyOf(entry.text) == key; }));
}

std::string write(const Screen& screen) {
    std::string text;
    const std::size_t parts = std::max<std::size_t>(screen.headings.size(), 1);
    for (std::size_t part = 0; part < parts; ++part) {
        if (part < screen.headings.size()) text += screen.headings[part] + "\n";
        for (const auto& entry : screen.entries) {
            if (entry.part == part) text += entry.text;
        }
    }
    return text;
}

// The screen with each part's lines in one order: what a reader who appends new lines sees.
std::vector<std::pair<std::size_t, std::string>> canonical(const Screen& screen) {
    std::vector<std::pair<std::size_t, std::string>> lines;
    for (const auto& entry : screen.entries) lines.emplace_back(entry.part, entry.text);
    // Sorting by part and then by text ignores order within a part, since applyScreenChanges
    // appends new lines at the end and not where they stood.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

std::optional<std::string> screenChanges(const std::string& before, const std::string& after) {
    const Screen old = read(before);
    const Screen now = read(after);
    if (old.headings.empty() || old.headings != now.headings) return std::nullopt;

    // The longest common sequence of lines: what stayed as it was.
    const std::size_t n = old.entries.size();
    const std::size_t m = now.entries.size();
    // longest[at(i, j)] is the length of the longest common subsequence of the old entries from i
    // and the new ones from j; filling it from the ends means each cell reads only cells already
    // filled.
    std::vector<std::size_t> longest((n + 1) * (m + 1), 0);
    const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            const bool same = old.entries[i].part == now.entries[j].part && old.entries[i].text == now.entries[j].text;
            longest[at(i, j)] = same ? longest[at(i + 1, j + 1)] + 1 : std::max(longest[at(i + 1, j)], longest[at(i, j + 1)]);
        }
    }
    std::vector<bool> oldKept(n, false);
    std::vector<bool> nowKept(m, false);
    // Equal pairs are kept; otherwise the walk skips the entry whose loss costs the subsequence
    // nothing, the old one on a tie.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (old.entries[i].part == now.entries[j].part && old.entries[i].text == now.entries[j].text) {
            oldKept[i++] = nowKept[j++] = true;
        } else if (longest[at(i + 1, j)] >= longest[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }

    std::string changes;
    std::vector<Entry> added;
    for (std::size_t j = 0; j < m; ++j) {
        if (nowKept[j]) continue;
        changes += now.entries[j].text;
        added.push_back(now.entries[j]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (oldKept[i]) continue;
        // A line of the same view in its place says it already.
        const auto key = keyOf(old.entries[i].text);
        // Old "  label x: 1" and new "  label x: 3": the key appears once in the old entries and
        // is among the added, so the new line replaces the old one with no "(gone)" line.
        if (countKey(old.entries, key) == 1 && countKey(added, key) > 0) continue;
        // Only the first line is written, without its first two characters; applyScreenChanges
        // adds two spaces back to match it and removes the whole entry.
        changes += "  " + std::string(kGone) + std::string(firstLine(old.entries[i].text).substr(2)) + "\n";
    }
    // Printed only when a reader gets exactly the new screen back from it.
    if (canonical(read(applyScreenChanges(before, changes))) != canonical(now)) return std::nullopt;
    return changes;
}

std::string applyScreenChanges(const std::string& screen, const std::string& changes) {
    Screen result = read(screen);
    // Lines that replace nothing go to the last heading's part.
    const std::size_t last = result.headings.empty() ? 0 : result.headings.size() - 1;
    const std::string gonePrefix = "  " + std::string(kGone);
    for (auto& change : read(changes).entries) {
        const auto line = firstLine(change.text);
        if (line.starts_with(gonePrefix)) {
            const std::string shown = "  " + std::string(line.substr(gonePrefix.size()));
            const auto gone = std::find_if(result.entries.begin(), result.entries.end(),
                                           [&](const Entry& entry) { return firstLine(entry.text) == shown; });
            if (gone != result.entries.end()) result.entries.erase(gone);
            continue;
        }
        const auto key = keyOf(change.text);
        // With exactly one line of that view, it is replaced in place and keeps its part; with
        // none or several, the line is appended.
        if (countKey(result.entries, key) == 1) {
            std::find_if(result.entries.begin(), result.entries.end(), [&](const Entry& entry) {
                return keyOf(entry.text) == key;
            })->text = std::move(change.text);
        } else {
            result.entries.push_back({last, std::move(change.text)});
        }
    }
    return write(result);
}

}  // namespace app
