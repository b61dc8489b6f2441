/*
 * Records each notification feedback in the shared haptic recorder as a notification-kind event
 * with its type.
 */
#include "platform/ui/NotificationFeedbackGenerator.h"

namespace ui {

void NotificationFeedbackGenerator::notificationOccurred(NotificationFeedbackType type) const {
    HapticEvent event;
    event.kind = HapticKind::notification;
    event.notificationType = type;
    HapticRecorder::shared().record(event);
}

}  // namespace ui
