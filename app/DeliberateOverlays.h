#pragma once
// The views of the program's screens that lie over others on purpose, for the layout check
// (platform/ui/LayoutCheck.h): the one list `show frames` and the layout journeys both use, so a
// person and a test see the same faults.
#include <vector>

#include "platform/ui/LayoutCheck.h"

namespace app {

const std::vector<ui::DeliberateOverlay>& deliberateOverlays();

}  // namespace app
