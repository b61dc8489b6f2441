#pragma once
// The animation calls, in order, with their timing, so tests can check durations and options (the
// newest ones, foundation/RecentRecords.h); and
// when the animations running now end, so that a host can let them end before it reads the screen.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"

namespace ui {

class View;

struct AnimationRecord {
    enum class Kind { animate, spring, transition };

    Kind kind = Kind::animate;
    double duration = 0;  // s
    double delay = 0;     // s
    unsigned options = 0;
    double springDamping = 0;
    double initialSpringVelocity = 0;
    std::weak_ptr<View> view;  // transitions; empty once the view is gone
};

class AnimationRecorder {
public:
    static AnimationRecorder& shared();

    void record(AnimationRecord record);
    const std::vector<AnimationRecord>& records() const { return records_; }
    void clear() { records_.clear(); }

    // An animation whose end changes the screen (its completion runs, an animated scroll tells
    // its delegate) runs until `end`, run-loop time.
    void noteRunningUntil(foundation::Nanoseconds end) { runningUntil_ = std::max(runningUntil_, end); }
    // When the last of the animations noted so far ends; in the past when none is running.
    foundation::Nanoseconds runningUntil() const { return runningUntil_; }

private:
    std::vector<AnimationRecord> records_;
    foundation::Nanoseconds runningUntil_{0};
};

}  // namespace ui
