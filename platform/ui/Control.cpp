/*
 * Keeps a control's enabled, selected and highlighted flags and a list of action entries, and
 * turns the window's touch calls into control events. touchBegan starts tracking only on an
 * enabled control; touchMoved, touchEnded and touchCancelled act only while tracking, so a touch
 * that began while disabled, or was dropped by cancelTracking or setEnabled(false), sends nothing
 * more. Every event goes through sendActions, which runs the matching entries in the order they
 * were added.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"

namespace ui {

// Disabling also drops a touch in progress and its highlight, so the finger's later lift sends no
// event.
void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        tracking_ = false;
        highlighted_ = false;
    }
}

void Control::setSelected(bool selected) { selected_ = selected; }
void Control::setHighlighted(bool highlighted) { highlighted_ = highlighted; }

unsigned Control::state() const {
    unsigned state = ControlState::normal;
    if (highlighted_) state |= ControlState::highlighted;
    if (!enabled_) state |= ControlState::disabled;
    if (selected_) state |= ControlState::selected;
    return state;
}

// An entry from addAction has no owner (weakOwner false), so removeTarget never clears its events
// and sendActions never skips it for a gone owner.
void Control::addAction(unsigned events, Action action) { entries_.push_back({events, {}, false, std::move(action)}); }

// Clears the given bits only on entries whose live owner is `target`; an entry whose owner has
// expired locks to null and stays, and sendActions skips it.
void Control::removeTarget(const void* target, unsigned events) {
    for (auto& entry : entries_) {
        if (!entry.weakOwner) continue;
        auto owner = entry.owner.lock();
        if (owner && owner.get() == target) entry.events &= ~events;
    }
    // Then any entry left with no events is erased, including a plain action added with zero
    // events.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.events == 0; }),
                   entries_.end());
}

unsigned Control::allControlEvents() const {
    unsigned events = 0;
    for (const auto& entry : entries_) events |= entry.events;
    return events;
}

void Control::sendActions(unsigned events) {
    foundation::assertMainQueue("Control::sendActions");
    // Holds the control alive while actions run, in case one of them drops its last owner.
    auto self = weak_from_this().lock();  // an action may remove the control
    // Runs over a copy, so an action that adds or removes entries cannot invalidate the loop; such
    // changes count from the next send.
    const auto entries = entries_;
    for (const auto& entry : entries) {
        if (!(entry.events & events)) continue;
        if (entry.weakOwner && entry.owner.expired()) continue;
        entry.action(*this);
    }
}

void Control::cancelTracking() {
    tracking_ = false;
    setHighlighted(false);
}

bool Control::inside(const Touch& touch) const { return pointInside(touch.location(this)); }

void Control::touchBegan(const Touch&) {
    if (!enabled_) return;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    sendActions(ControlEvents::touchDown);
}

void Control::touchMoved(const Touch& touch) {
    if (!tracking_) return;
    const bool nowInside = inside(touch);
    // Still on the same side: only a drag event, and the highlight stays as it is.
    if (nowInside == touchInside_) {
        sendActions(nowInside ? ControlEvents::touchDragInside : ControlEvents::touchDragOutside);
        return;
    }
    touchInside_ = nowInside;
    setHighlighted(nowInside);
    sendActions(nowInside ? ControlEvents::touchDragEnter : ControlEvents::touchDragExit);
}

void Control::touchEnded(const Touch& touch) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    // handleTouchUpInside runs before the actions are sent, so a toggled value is already in place
    // when touchUpInside handlers read it.
    if (inside(touch)) {
        handleTouchUpInside(touch);
        sendActions(ControlEvents::touchUpInside | ControlEvents::primaryActionTriggered);
    } else {
        sendActions(ControlEvents::touchUpOutside);
    }
}

void Control::touchCancelled(const Touch&) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActions(ControlEvents::touchCancel);
}

void Control::handleTouchUpInside(const Touch&) {}

}  // namespace ui
