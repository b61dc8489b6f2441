/*
 * Recognises a press held for `minimumPressDuration_`. `touchBegan` schedules a callback on the
 * main run loop, and the gesture begins only if that callback fires while the recogniser is still
 * possible and enabled. After that, moves report changed, and lifting the finger reports ended and
 * then resets. `pending_` holds the scheduled task's id, or zero when none is scheduled, and every
 * path that ends a press cancels it.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Window.h"

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
    if (pending_ != 0) foundation::RunLoop::main().cancel(pending_);
    pending_ = 0;
}

void LongPressGestureRecognizer::touchBegan(const Touch& touch) {
    GestureRecognizer::touchBegan(touch);
    // A new touch restarts the wait instead of leaving a second timer running.
    cancelTimer();
    auto& loop = foundation::RunLoop::main();
    pending_ = loop.schedule(loop.now() + foundation::secondsToNanoseconds(minimumPressDuration_),
                             [weak = foundation::weakFrom(this)] {
        auto self = weak.lock();
        if (!self) return;
        // The task has already run, so its id is cleared before any later `cancelTimer` call could
        // cancel it again.
        self->pending_ = 0;
        if (self->state() != GestureRecognizerState::possible || !self->isEnabled()) return;
        self->transitionTo(GestureRecognizerState::began);
        // State is read again after `transitionTo`; only a gesture that really began stops the
        // window's control tracking.
        if (self->state() == GestureRecognizerState::began && self->cancelsTouchesInView()) {
            if (auto view = self->view()) {
                if (auto window = view->window()) window->cancelControlTracking();
            }
        }
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    if (state() == GestureRecognizerState::began || state() == GestureRecognizerState::changed) {
        transitionTo(GestureRecognizerState::changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    // Lifting the finger before the timer fires cancels it, so a short tap never begins the
    // gesture.
    cancelTimer();
    if (state() == GestureRecognizerState::began || state() == GestureRecognizerState::changed) {
        transitionTo(GestureRecognizerState::ended);
    }
    reset();
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    GestureRecognizer::reset();
}

}  // namespace ui
