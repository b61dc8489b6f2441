#pragma once
// A control: a view with states (enabled, selected, highlighted) that sends actions for events.
// Targets are held weakly and skipped once gone; actions run in the order they were added.
//
// Touches come from the window: touch down highlights and sends touchDown; lifting inside sends
// touchUpInside (or touchUpOutside); the finger leaving sends touchDragExit and removes the
// highlight; a cancelled touch sends touchCancel. cancelTracking() ends tracking without sending
// anything, so a finger still on the control leaves it unpressed and its lifting sends nothing.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

struct ControlEvents {
    static constexpr unsigned touchDown = 1u << 0;
    static constexpr unsigned touchDownRepeat = 1u << 1;
    static constexpr unsigned touchDragInside = 1u << 2;
    static constexpr unsigned touchDragOutside = 1u << 3;
    static constexpr unsigned touchDragEnter = 1u << 4;
    static constexpr unsigned touchDragExit = 1u << 5;
    static constexpr unsigned touchUpInside = 1u << 6;
    static constexpr unsigned touchUpOutside = 1u << 7;
    static constexpr unsigned touchCancel = 1u << 8;
    static constexpr unsigned valueChanged = 1u << 12;
    static constexpr unsigned primaryActionTriggered = 1u << 13;
    static constexpr unsigned editingDidBegin = 1u << 16;
    static constexpr unsigned editingChanged = 1u << 17;
    static constexpr unsigned editingDidEnd = 1u << 18;
    static constexpr unsigned editingDidEndOnExit = 1u << 19;
    static constexpr unsigned allTouchEvents = 0x0FFFu;
    static constexpr unsigned allEditingEvents = 0xF0000u;
    static constexpr unsigned allEvents = 0xFFFFFFFFu;
};

struct ControlState {
    static constexpr unsigned normal = 0;
    static constexpr unsigned highlighted = 1;
    static constexpr unsigned disabled = 2;
    static constexpr unsigned selected = 4;
};

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // The state flags (ControlState).
    unsigned state() const;

    void addAction(unsigned events, Action action);
    // Calls `target->*action(sender)` while the target lives; the sender is cast to `Sender`.
    template <typename T, typename Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Sender&), unsigned events) {
        std::weak_ptr<T> weak = target;
        addEntry(events, weak, [weak, action](Control& sender) {
            auto t = weak.lock();
            auto* typed = dynamic_cast<Sender*>(&sender);
            if (t && typed) (t.get()->*action)(*typed);
        });
    }
    template <typename T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(), unsigned events) {
        std::weak_ptr<T> weak = target;
        addEntry(events, weak, [weak, action](Control&) {
            if (auto t = weak.lock()) (t.get()->*action)();
        });
    }
    // Removes the target's actions for `events`.
    void removeTarget(const void* target, unsigned events = ControlEvents::allEvents);
    // The events some action listens to.
    unsigned allControlEvents() const;

    // Sends the actions registered for any of `events`.
    void sendActions(unsigned events);

    bool isTracking() const { return tracking_; }
    // Ends tracking without sending an event (the finger stays, the control forgets it).
    void cancelTracking();

    // Touches, from the window.
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);

protected:
    // A lift inside the control: the place for a switch to toggle or a segment to be chosen.
    virtual void handleTouchUpInside(const Touch& touch);

private:
    struct Entry {
        unsigned events;
        std::weak_ptr<void> owner;
        bool weakOwner;
        Action action;
    };
    void addEntry(unsigned events, std::weak_ptr<void> owner, Action action) {
        entries_.push_back({events, std::move(owner), true, std::move(action)});
    }
    bool inside(const Touch& touch) const;

    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui
