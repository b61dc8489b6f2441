#pragma once

namespace ui {

class GestureRecognizer;
class Touch;

// Lets a screen refuse a touch or a gesture. Held weakly by the recogniser.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldReceive(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
};

}  // namespace ui
