#pragma once
// A control drawn smaller than a finger keeps the drawing its screen gives it and takes touches on
// at least 44 × 44 points around its middle (the layout check's least touch area), through its
// touch outsets. The area reaches beyond the view only as far as the views around it let it.
#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

inline constexpr double kFingerSize = 44;  // points

// Call once the view has its size.
inline void reachByFinger(View& view) {
    const double across = std::max(0.0, (kFingerSize - view.bounds().width()) / 2);
    const double down = std::max(0.0, (kFingerSize - view.bounds().height()) / 2);
    view.setTouchOutsets({down, across, down, across});
}

}  // namespace ui
