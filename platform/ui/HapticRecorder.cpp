/*
 * Logs haptic events stamped with the main run loop's time, letting keepRecent trim the log after
 * each one. Every count scans the retained log, so it sees only events that have not yet been
 * trimmed away.
 */
#include "platform/ui/HapticRecorder.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"

namespace ui {

HapticRecorder& HapticRecorder::shared() {
    static foundation::SharedInstance<HapticRecorder> instance([] { return std::make_shared<HapticRecorder>(); });
    return instance.get();
}

void HapticRecorder::record(HapticEvent event) {
    // Overwrites any time the caller set, so every event carries run-loop time.
    event.time = foundation::RunLoop::main().nowSeconds();
    events_.push_back(event);
    foundation::keepRecent(events_);
}

std::size_t HapticRecorder::count(HapticKind kind) const {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) { return e.kind == kind; }));
}

std::size_t HapticRecorder::impacts(ImpactStyle style) const {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
        // The style is checked only on impact events, since other kinds also carry the default
        // medium style.
        return e.kind == HapticKind::impact && e.impactStyle == style;
    }));
}

std::size_t HapticRecorder::notifications(NotificationFeedbackType type) const {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
        return e.kind == HapticKind::notification && e.notificationType == type;
    }));
}

}  // namespace ui
