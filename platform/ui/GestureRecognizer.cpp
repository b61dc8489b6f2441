/*
 * Implements the base recogniser's state machine. The touch callbacks only keep a copy of the
 * latest touch. Subclasses call transitionTo, which consults the control block and the delegate
 * only when a gesture starts, and calls the targets for every state other than possible and
 * failed.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling drops any gesture in progress straight back to possible, and sends no cancelled
    // action.
    if (!enabled) reset();
}

Point GestureRecognizer::location(const View* view) const { return touch_ ? touch_->location(view) : Point{}; }

void GestureRecognizer::touchBegan(const Touch& touch) { touch_ = std::make_shared<Touch>(touch); }
void GestureRecognizer::touchMoved(const Touch& touch) { touch_ = std::make_shared<Touch>(touch); }
void GestureRecognizer::touchEnded(const Touch& touch) { touch_ = std::make_shared<Touch>(touch); }

void GestureRecognizer::touchCancelled(const Touch&) {
    // Only a gesture in progress reports cancelled to its targets; one still possible or already
    // ended is just reset.
    if (state_ == GestureRecognizerState::began || state_ == GestureRecognizerState::changed) {
        transitionTo(GestureRecognizerState::cancelled);
    }
    reset();
}

void GestureRecognizer::reset() {
    state_ = GestureRecognizerState::possible;
    blockedByControl_ = false;
}

void GestureRecognizer::transitionTo(GestureRecognizerState state) {
    // A gesture starts when it leaves possible for began, or, in a discrete recogniser, for ended
    // in one step. Only then can a blocking control or the delegate turn it into failed, with no
    // actions sent.
    const bool starting = state_ == GestureRecognizerState::possible &&
                          (state == GestureRecognizerState::began ||
                           (isDiscrete() && state == GestureRecognizerState::ended));
    if (starting) {
        auto d = delegate();
        if (blockedByControl_ || (d && !d->gestureRecognizerShouldBegin(*this))) {
            state_ = GestureRecognizerState::failed;
            return;
        }
    }
    state_ = state;
    if (starting) recognizedDuringTouch_ = true;
    if (state != GestureRecognizerState::failed && state != GestureRecognizerState::possible) sendActions();
}

void GestureRecognizer::sendActions() {
    // Keeps the recogniser alive while an action drops its other references; shared_from_this
    // requires that a shared_ptr owns it.
    auto self = shared_from_this();
    // Iterates a copy, so an action that adds targets does not invalidate the loop; new targets
    // are called from the next send.
    const auto targets = targets_;
    for (const auto& target : targets) {
        // Targets from addAction are always called; targets from addTarget are skipped once their
        // owner has expired.
        if (target.weakOwner && target.owner.expired()) continue;
        target.action(*this);
    }
}

}  // namespace ui
