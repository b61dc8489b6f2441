#pragma once
// What a person would meet on a screen laid out for another size: a control they cannot reach, a
// control they cannot press because something lies on its middle, a text cut short, out of sight
// or drawn invisibly, and things shown over each other. It reads the topmost screen of a window as
// hit testing and the text metrics see it, so a fault it names is one a finger or an eye meets.
//
// A control is a view a finger uses: a `Control` or a view with a gesture recogniser, shown and
// taking touches. It must lie inside the window's safe area, or span the whole safe area on an axis
// as a backdrop does, or lie where the scroll view around it can bring it into the part of its own
// frame a person sees (its offset clamped to the content and insets); it must lie inside each view
// around it up to that scroll view (a touch outside a view's bounds never reaches what it holds);
// its touch area (its frame grown by its touch outsets, within the views around it) must be at
// least 44 × 44 points; its middle must hit-test to it or to something it holds. A text (a label's,
// a button's title, a label inside a button) must fit the lines its frame holds (and its number of
// lines), be drawn in a colour that shows (not clear, not its background's), and its characters
// must lie on the screen: inside the safe area or where the scroll view around them can bring them
// in, inside the scroll view's content, and inside every view around them that clips (a text
// clipped away whole is hidden on purpose). Two shown texts must not overlap, nor a text and a
// `Control` that is neither inside the other, nor a picture, page indicator or spinner and a
// control, text or another of them (unless one lies wholly on the other).
//
// What depends on where a scroll view stands is judged at every place a person can scroll it to
// (its ends, and the places that bring each of its controls, texts and pictures to an edge of the
// part seen): a control or text is at fault only when no such place shows it clear. The check moves the offsets itself, without telling delegates, and puts them back.
//
// Main queue only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

// A view that lies over others on purpose (a tooltip pointing at a button, the walkthrough's
// panels): identified by its outlet name, with the outlet names of the views it is meant to lie
// over (each with everything it holds) and why it may. It exempts only that, one way: the overlay
// and what it holds over those views, never those views over the overlay, nor the overlay over
// anything else. An overlay that explains a view (a tooltip) lies beside it, no more than 8 points
// away, and its arrow, if it has one, points at it.
struct DeliberateOverlay {
    std::string outletName;
    std::vector<std::string> liesOver;  // or kEverythingBehind
    std::string reason;
    std::string explains{};  // the outlet name of the view it explains, if any
    // Where its arrow points, in the overlay's own coordinates; none for an overlay without one.
    std::function<std::optional<Point>(const View& overlay)> arrowTip{};
};

// In `liesOver`: every view of the screen behind the overlay (a panel that darkens the screen).
inline const std::string kEverythingBehind = "*";

// One fault, in words: the screen, the views by outlet name (an unnamed one by its class, text and
// owner: the controller or the nearest named view around it), their frames in the window.
struct LayoutProblem {
    std::string screen;
    std::string description;
};

// The faults of the topmost screen that `window` shows. A view named in `overlays`, and every view
// inside it, may lie over the views that overlay names.
std::vector<LayoutProblem> layoutProblems(const Window& window, const std::vector<DeliberateOverlay>& overlays = {});

}  // namespace ui
