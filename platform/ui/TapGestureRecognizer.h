#pragma once
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises `numberOfTapsRequired` taps, each following the previous within 0.35 s of virtual
// time and without the finger moving more than 10 points.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double maximumTapInterval = 0.35;  // s
    static constexpr double allowableMovement = 10;     // points

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int taps_ = 0;
    double lastTapTime_ = -1;  // s, run-loop time
    Point start_;
    bool moved_ = false;
};

}  // namespace ui
