#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/SharedInstance.h"

namespace ui {

namespace {

bool isPositiveAndFinite(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

Screen& Screen::main() {
    static Screen screen;
    // Tests start from the default display.
    static const bool registered = [] {
        foundation::SharedInstances::registerReset([] { screen.resetToDefault(); });
        return true;
    }();
    (void)registered;
    return screen;
}

void Screen::setBrightness(double brightness) {
    if (std::isnan(brightness)) return;
    brightness_ = std::clamp(brightness, 0.0, 1.0);
}

bool Screen::isLandscape() const {
    return orientation_ == InterfaceOrientation::landscapeLeft || orientation_ == InterfaceOrientation::landscapeRight;
}

Rect Screen::bounds() const {
    const Size size = isLandscape() ? Size{portraitSize_.height, portraitSize_.width} : portraitSize_;
    return {Point{0, 0}, size};
}

Rect Screen::nativeBounds() const {
    return {0, 0, portraitSize_.width * nativeScale_, portraitSize_.height * nativeScale_};
}

void Screen::setBounds(const Rect& bounds) {
    if (!isPositiveAndFinite(bounds.size.width) || !isPositiveAndFinite(bounds.size.height)) return;
    portraitSize_ = bounds.size;
    if (isLandscape()) std::swap(portraitSize_.width, portraitSize_.height);
}

void Screen::setScale(double scale) {
    if (isPositiveAndFinite(scale)) scale_ = scale;
}

void Screen::setNativeScale(double nativeScale) {
    if (isPositiveAndFinite(nativeScale)) nativeScale_ = nativeScale;
}

void Screen::resetToDefault() {
    portraitSize_ = {375, 667};
    scale_ = 2;
    nativeScale_ = 2;
    orientation_ = InterfaceOrientation::portrait;
    brightness_ = 0.5;
}

Rect Screen::Space::bounds() const {
    return fixed_ ? Rect{Point{0, 0}, screen_.portraitSize_} : screen_.bounds();
}

// With the portrait display W wide and H high, a point (x, y) of the fixed space lies, in the
// interface's space, at
//   portrait              (x, y)
//   portraitUpsideDown    (W − x, H − y)
//   landscapeLeft         (H − y, x)      the device's top edge is on the user's right
//   landscapeRight        (y, W − x)      the device's top edge is on the user's left
Point Screen::Space::fromFixedScreenSpace(Point p) const {
    if (fixed_) return p;
    const double w = screen_.portraitSize_.width;
    const double h = screen_.portraitSize_.height;
    switch (screen_.orientation_) {
        case InterfaceOrientation::portrait:
            return p;
        case InterfaceOrientation::portraitUpsideDown:
            return {w - p.x, h - p.y};
        case InterfaceOrientation::landscapeLeft:
            return {h - p.y, p.x};
        case InterfaceOrientation::landscapeRight:
            return {p.y, w - p.x};
    }
    return p;
}

Point Screen::Space::toFixedScreenSpace(Point p) const {
    if (fixed_) return p;
    const double w = screen_.portraitSize_.width;
    const double h = screen_.portraitSize_.height;
    switch (screen_.orientation_) {
        case InterfaceOrientation::portrait:
            return p;
        case InterfaceOrientation::portraitUpsideDown:
            return {w - p.x, h - p.y};
        case InterfaceOrientation::landscapeLeft:
            return {p.y, h - p.x};
        case InterfaceOrientation::landscapeRight:
            return {w - p.y, p.x};
    }
    return p;
}

}  // namespace ui
