/*
 * Each selectionChanged call records one selection haptic event with the shared recorder.
 */
#include "platform/ui/SelectionFeedbackGenerator.h"

#include "platform/ui/HapticRecorder.h"

namespace ui {

void SelectionFeedbackGenerator::selectionChanged() const {
    HapticEvent event;
    event.kind = HapticKind::selection;
    HapticRecorder::shared().record(event);
}

}  // namespace ui
