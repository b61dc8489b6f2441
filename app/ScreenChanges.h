#pragma once
// Between commands the program prints what changed on the screen since it was last printed, not
// the whole screen again: a reading that changes every second costs one line, and the console's
// answers stay in view. Each changed or new view has its line as the text snapshot gives it
// (ui::textSnapshot); a line replaces the one of the same view (the same kind and name before
// the colon) when the screen had exactly one such line, and is new otherwise. A view that went
// away has its line once more after "(gone)":
//
//     label measurementValueLabel: 812
//     (gone) label titleLabel: No diffuser detected
//
// When another screen came or went, or the changes could not be read back exactly that way, the
// whole screen is printed instead. Pure functions of the texts; any thread.
#include <optional>
#include <string>

namespace app {

// The lines (each ending in "\n") that turn the snapshot `before` into `after`; none when the
// whole of `after` must be printed.
std::optional<std::string> screenChanges(const std::string& before, const std::string& after);

// `screen` (a whole snapshot) with `changes` read into it, as a person reads them: the reverse of
// screenChanges. New lines go to the end of the last screen's part.
std::string applyScreenChanges(const std::string& screen, const std::string& changes);

}  // namespace app
