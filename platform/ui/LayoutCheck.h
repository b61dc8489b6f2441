#pragma once
// What a person would meet on a screen laid out for another size: a control they cannot reach, a
// control they cannot press because something lies on its middle, a text cut short or out of
// sight, and texts printed over each other or over a control. It reads the topmost screen of a
// window as hit testing and the text metrics see it, so a fault it names is one a finger meets.
//
// A control is a view a finger uses: a `Control` or a view with a gesture recogniser, shown and
// taking touches. It must lie inside the window's safe area, or span the whole safe area on an axis
// as a backdrop does, or lie where the scroll view around it can bring it into the part of its own
// frame a person sees (its offset clamped to the content and insets); it must lie inside each view
// around it up to that scroll view (a touch outside a view's bounds never reaches what it holds);
// its middle must hit-test to it or to something it holds. A text (a label's, a button's title,
// a label inside a button) must fit the lines its frame holds (and its number of lines), and its
// characters must lie on the screen: inside the safe area or where the scroll view around them can
// bring them in, inside the scroll view's content, and inside every view around them that clips
// (a text clipped away whole is hidden on purpose). Two shown texts must not overlap, nor a text
// and a `Control` that is neither inside the other.
//
// Main queue only.
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Window;

// A view that lies over others on purpose (a tooltip pointing at a button, the walkthrough's
// panels): identified by its outlet name, with the outlet names of the views it is meant to lie
// over (each with everything it holds) and why it may. It exempts only that, one way: the overlay
// and what it holds over those views, never those views over the overlay, nor the overlay over
// anything else.
struct DeliberateOverlay {
    std::string outletName;
    std::vector<std::string> liesOver;  // or kEverythingBehind
    std::string reason;
};

// In `liesOver`: every view of the screen behind the overlay (a panel that darkens the screen).
inline const std::string kEverythingBehind = "*";

// One fault, in words: the screen, the views by outlet name or text, their frames in the window.
struct LayoutProblem {
    std::string screen;
    std::string description;
};

// The faults of the topmost screen that `window` shows. A view named in `overlays`, and every view
// inside it, may lie over the views that overlay names.
std::vector<LayoutProblem> layoutProblems(const Window& window, const std::vector<DeliberateOverlay>& overlays = {});

}  // namespace ui
