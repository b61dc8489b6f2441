#pragma once
// The haptics the application gives, in order, for tests to read (the newest ones,
// foundation/RecentRecords.h).
#include <cstddef>
#include <vector>

namespace ui {

enum class HapticKind { impact, selection, notification };
enum class ImpactStyle { light, medium, heavy, soft, rigid };
enum class NotificationFeedbackType { success, warning, error };

struct HapticEvent {
    HapticKind kind = HapticKind::impact;
    ImpactStyle impactStyle = ImpactStyle::medium;                         // impact only
    NotificationFeedbackType notificationType = NotificationFeedbackType::success;  // notification only
    double time = 0;  // s, run-loop time

    bool operator==(const HapticEvent&) const = default;
};

class HapticRecorder {
public:
    static HapticRecorder& shared();

    void record(HapticEvent event);
    const std::vector<HapticEvent>& events() const { return events_; }
    std::size_t count(HapticKind kind) const;
    std::size_t impacts(ImpactStyle style) const;
    std::size_t notifications(NotificationFeedbackType type) const;
    void clear() { events_.clear(); }

private:
    std::vector<HapticEvent> events_;
};

}  // namespace ui
