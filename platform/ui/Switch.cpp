/*
 * A tap flips the stored state and sends valueChanged; setOn only stores it.
 */
#include "platform/ui/Switch.h"

namespace ui {

// An empty frame becomes 51 × 31 at its origin.
Switch::Switch(Rect frame) : Control(frame.isEmpty() ? Rect(frame.origin, Size{51, 31}) : frame) {}

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::handleTouchUpInside(const Touch&) {
    on_ = !on_;
    sendActions(ControlEvents::valueChanged);
}

std::optional<SnapshotText> Switch::snapshotText() { return SnapshotText{"switch", isOn() ? "on" : "off"}; }

}  // namespace ui
