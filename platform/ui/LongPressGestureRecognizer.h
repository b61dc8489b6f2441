#pragma once
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins when the finger has stayed down for `minimumPressDuration` of virtual time (the main run
// loop schedules it), changes as it moves, ends when it lifts. Lifting earlier fails.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }  // s
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void reset() override;

protected:
    bool isDiscrete() const override { return false; }

private:
    void cancelTimer();

    double minimumPressDuration_ = 0.5;
    foundation::RunLoop::TaskId pending_ = 0;
};

}  // namespace ui
