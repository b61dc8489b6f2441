#pragma once
// What a person sees in a window, as plain text: for each controller on screen (from the last
// full-screen layer up), a heading line "[Name]" (presented ones with their style), then the
// visible labels, buttons, text fields, switches, segmented controls and page controls of its
// view in reading order (top to bottom, then left to right), each as
//     "  <kind> <outlet>: <text>"
// (without the outlet name when the view has none); a button that shows only a picture reads
// "(image NAME)" with the picture's resource name, or "(image)". Hidden views, views with alpha
// below 0.01, views outside the window and empty labels are left out. Tests assert on it; the
// program prints it.
#include <string>

namespace ui {

class Window;

std::string textSnapshot(const Window& window);

}  // namespace ui
