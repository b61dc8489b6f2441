/*
 * Turns an impact into a haptic event with the generator's style and records it with the shared
 * recorder.
 */
#include "platform/ui/ImpactFeedbackGenerator.h"

namespace ui {

void ImpactFeedbackGenerator::impactOccurred() const {
    HapticEvent event;
    event.kind = HapticKind::impact;
    event.impactStyle = style_;
    HapticRecorder::shared().record(event);
}

}  // namespace ui
