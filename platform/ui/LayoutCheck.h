#pragma once
// What a person would meet on a screen laid out for another size: a control they cannot reach, a
// control they cannot press because something lies on its middle, a text cut short, and texts
// printed over each other or over a control. It reads the topmost screen of a window as hit
// testing and the text metrics see it, so a fault it names is one a finger meets.
//
// A control is a view a finger uses: a `Control` or a view with a gesture recogniser, shown and
// taking touches. It must lie inside the window's safe area, or inside a scroll view whose content
// holds it (a swipe brings it in), or span the whole safe area on an axis as a backdrop does; its
// middle must hit-test to it. A label's text must fit the lines its frame holds (and its number of
// lines); so must a button's title. Two shown texts must not overlap, nor a text and a `Control`
// that is neither inside the other.
//
// Main queue only.
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Window;

// A view that lies over others on purpose (a tooltip pointing at a button, a hint over the hold
// button): identified by its outlet name or the name of its class's outlet, with why it may.
struct DeliberateOverlay {
    std::string outletName;
    std::string reason;
};

// One fault, in words: the screen, the views by outlet name or text, their frames in the window.
struct LayoutProblem {
    std::string screen;
    std::string description;
};

// The faults of the topmost screen that `window` shows. Views named in `overlays`, and every view
// inside them, may lie over the others; they are checked against each other.
std::vector<LayoutProblem> layoutProblems(const Window& window, const std::vector<DeliberateOverlay>& overlays = {});

}  // namespace ui
