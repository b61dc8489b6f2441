#pragma once
// What a person sees in a window, as plain text: for each controller on screen (from the last
// full-screen layer up), a heading line "[Name]" (presented ones with their style), then what the
// visible views of its view show, in reading order (top to bottom, then left to right), each as
//     "  <kind> <outlet>: <text>"
// (without the outlet name when the view has none). Each view kind says what it shows
// (View::snapshotText): labels, buttons, text fields, switches, segmented controls, page
// controls, pickers and spinners; other views show their subviews. A button that shows only a
// picture reads "(image NAME)" with the picture's resource name, or "(image)". Hidden views, views with alpha
// below 0.01, views outside the window and empty labels are left out. Tests assert on it; the
// program prints it.
#include <string>

namespace ui {

class Window;

std::string textSnapshot(const Window& window);

}  // namespace ui
