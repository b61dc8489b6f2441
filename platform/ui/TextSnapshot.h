#pragma once
// What a person sees in a window, as plain text: for each controller on screen (from the last
// full-screen layer up), a heading line "[Name]" (presented ones with their style), then what the
// visible views of its view show, in reading order (top to bottom, then left to right), each as
//     "  <kind> <outlet>: <text>"
// (without the outlet name when the view has none). Each view kind says what it shows
// (View::snapshotText): labels, buttons, text fields, switches, segmented controls, page
// controls, pickers (every row, the selected one in brackets), collection view cells (one line
// each) and spinners; other views show their subviews. A button that shows only a picture reads
// "(image NAME)" with the picture's resource name, or "(image)". A view with an outlet name that
// takes touches (a control, or a view with a gesture recogniser) but shows no text of its own has
// a line all the same, with what a finger can do there: "  view screenDarkenView: (tap)". Hidden
// views, views with alpha below 0.01, views outside the window and empty labels are left out.
// Tests assert on it; the program prints it.
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct Rect;
class View;
class Window;

// `withFrames`: each view's line ends with where it lies in the window, " @ (x,y width×height)" in
// points (frameText), as a person checks a layout that looks wrong; a label of several lines then
// shows its text in the lines it is set in (Label::shownLines), each below the other.
std::string textSnapshot(const Window& window, bool withFrames = false);

// "(x,y width×height)", in points to a tenth.
std::string frameText(const Rect& frame);

// Whether a view with the frame `a` (in the window) is read before one with the frame `b`.
bool readsBefore(const Rect& a, const Rect& b);

// The texts the visible views inside `view` show, in reading order (a cell reads as one line).
std::vector<std::string> shownTexts(View& view);

// What a finger can do on `view`, for a view that shows no text of its own: "(tap)",
// "(tap 7 times)", "(hold)", "(tap or hold)"; none when it takes no touches (a disabled control,
// a view in one that takes none).
std::optional<std::string> touchHint(const View& view);

}  // namespace ui
