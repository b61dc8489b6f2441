#pragma once

namespace vantelo {

// Where a tooltip's tip sits.
enum class ToolTipPosition {
    left,    // on the bubble's left edge, pointing left
    middle,  // under the bubble's centre, pointing down
};

}  // namespace vantelo
