#pragma once
// Every animation call, in order, with its timing, so tests can check durations and options.
#include <memory>
#include <vector>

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
    std::weak_ptr<View> view;  // transitions
};

class AnimationRecorder {
public:
    static AnimationRecorder& shared();

    void record(AnimationRecord record) { records_.push_back(std::move(record)); }
    const std::vector<AnimationRecord>& records() const { return records_; }
    void clear() { records_.clear(); }

private:
    std::vector<AnimationRecord> records_;
};

}  // namespace ui
