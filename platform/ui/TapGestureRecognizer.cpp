/*
 * Counts taps that follow one another until numberOfTapsRequired is reached, using run-loop time.
 * touchBegan may restart the count and records where the finger went down. touchMoved marks the
 * touch as moved once it strays too far from that point. touchEnded either drops the sequence,
 * counts one more tap, or moves to ended and resets.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace ui {

void TapGestureRecognizer::touchBegan(const Touch& touch) {
    GestureRecognizer::touchBegan(touch);
    const double now = foundation::RunLoop::main().nowSeconds();
    // For example, with one tap counted at 2.0 s, a touch at 2.4 s comes 0.4 s later, which is
    // past 0.35, so counting starts again from zero.
    if (taps_ > 0 && now - lastTapTime_ > maximumTapInterval) taps_ = 0;
    start_ = touch.locationInWindow();
    moved_ = false;
}

void TapGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    const Point p = touch.locationInWindow();
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) moved_ = true;
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    // A moved finger, or any state other than possible, drops all taps counted so far.
    if (moved_ || state() != GestureRecognizerState::possible) {
        reset();
        return;
    }
    ++taps_;
    lastTapTime_ = foundation::RunLoop::main().nowSeconds();
    // In a double tap, the first tap stops here with taps_ at 1, leaving the state possible.
    if (taps_ < tapsRequired_) return;
    transitionTo(GestureRecognizerState::ended);
    reset();
}

// Only the count is cleared. moved_ and start_ are set again by the next touchBegan.
void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    taps_ = 0;
}

}  // namespace ui
