// What the program prints between commands: the lines of a screen that changed, and a reader
// getting the whole screen back from them.
#include "app/ScreenChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

// Checks screenChanges and applyScreenChanges as a pair. Each case gives a screen before and
// after, and the changes expected, or none where the whole screen must be printed. Where changes
// come, applying them to the earlier screen must give back the later one. The two are compared as
// sorted lines, so their order is not checked. sortedLines splits a screen at newlines and sorts
// the lines: an empty string gives no lines, and a final newline adds no empty one.
std::vector<std::string> sortedLines(const std::string& screen) {
    std::vector<std::string> lines;
    std::istringstream stream(screen);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The cases cover a changed line printed as it now reads, lines gone marked "(gone)", a text of
// several lines printed whole, and a card whose text changes printed both new and gone under its
// old text.
TEST(ScreenChangesTest, OnlyWhatChangedIsPrintedAndReadsBackToTheWholeScreen) {
    const std::string main =
        "[MainViewController]\n"
        "  button settingsButton: (image icon-settings)\n"
        "  label measurementValueLabel: 806\n"
        "  label measurementUnitLabel: PPFD\n";
    struct Case {
        const char* name;
        std::string before, after;
        std::optional<std::string> changes;  // none: the whole screen is printed
    };
    // "nothing" expects an empty string, not none: an unchanged screen prints no lines, yet still
    // reads back.
    const Case cases[] = {
        {"a reading", main, "[MainViewController]\n  button settingsButton: (image icon-settings)\n"
                            "  label measurementValueLabel: 812\n  label measurementUnitLabel: PPFD\n",
         "  label measurementValueLabel: 812\n"},
        {"a tooltip comes", main, main + "  label titleLabel: No diffuser detected\n  button primaryButton: Learn more\n",
         "  label titleLabel: No diffuser detected\n  button primaryButton: Learn more\n"},
        {"it goes", main + "  label titleLabel: No diffuser detected\n  button primaryButton: Learn more\n", main,
         "  (gone) label titleLabel: No diffuser detected\n  (gone) button primaryButton: Learn more\n"},
        {"a text of several lines", main + "  label raw: RefLux: 432.1\n    2930 K\n", main + "  label raw: RefLux: 432.1\n    2940 K\n",
         "  label raw: RefLux: 432.1\n    2940 K\n"},
        {"cards move through the ring",
         "[MainViewController]\n  card: CFL Daylight\n  card: CMH 3000 K (in the ring)\n  card: CMH Agro\n",
         "[MainViewController]\n  card: CMH 3000 K\n  card: CMH Agro (in the ring)\n  card: CMH 4200 K\n",
         "  card: CMH 3000 K\n  card: CMH Agro (in the ring)\n  card: CMH 4200 K\n  (gone) card: CFL Daylight\n"
         "  (gone) card: CMH 3000 K (in the ring)\n  (gone) card: CMH Agro\n"},
        {"a line in the screen under a sheet", main + "[SettingsViewController, sheet]\n  label settingsHeadingLabel: Settings\n",
         "[MainViewController]\n  button settingsButton: (image icon-settings)\n  label measurementValueLabel: 0\n"
         "  label measurementUnitLabel: PPFD\n[SettingsViewController, sheet]\n  label settingsHeadingLabel: Settings\n",
         "  label measurementValueLabel: 0\n"},
        {"nothing", main, main, ""},
        {"another screen comes", main, main + "[SettingsViewController, sheet]\n  label settingsHeadingLabel: Settings\n",
         std::nullopt},
        // A reader would take the new label for the old one changed.
        {"a second view of the same name", main, main + "  label measurementValueLabel: 52.2\n", std::nullopt},
        // A reader puts new lines at the end, in the sheet's part.
        {"a new line in the screen under a sheet", main + "[SettingsViewController, sheet]\n  label settingsHeadingLabel: Settings\n",
         main + "  label holdLabel: HOLD\n[SettingsViewController, sheet]\n  label settingsHeadingLabel: Settings\n",
         std::nullopt},
        {"the first screen", "", main, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the case in any failure below, since all cases run in one test.
        SCOPED_TRACE(c.name);
        const auto changes = screenChanges(c.before, c.after);
        // Comparing optionals also fails when changes come where the whole screen was expected, or
        // the reverse.
        EXPECT_EQ(changes, c.changes);
        if (changes) {
            // Sorting lets a reader place lines elsewhere than the later screen does.
            EXPECT_EQ(sortedLines(applyScreenChanges(c.before, *changes)), sortedLines(c.after));
        }
    }
}

}  // namespace
}  // namespace app
