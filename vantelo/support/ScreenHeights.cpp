/*
 * Reads the main screen's bounds height anew on every call.
 */
#include "vantelo/support/ScreenHeights.h"

#include "platform/ui/Screen.h"

namespace vantelo {

double screenHeight() { return ui::Screen::main().bounds().height(); }

}  // namespace vantelo
