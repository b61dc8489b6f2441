#pragma once
#include "platform/ui/HapticRecorder.h"

namespace ui {

// Success, warning or error pattern (recorded).
class NotificationFeedbackGenerator {
public:
    void prepare() {}
    void notificationOccurred(NotificationFeedbackType type) const;
};

}  // namespace ui
