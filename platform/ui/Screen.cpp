#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/device/Model.h"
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
    // A panel with fewer pixels than the drawing need not have exactly the points times the
    // native scale (5.4-inch: 812 points at 2.88 are 2338.56, the panel has 2340 rows).
    if (nativeSize_) return {Point{0, 0}, *nativeSize_};
    return {0, 0, portraitSize_.width * nativeScale_, portraitSize_.height * nativeScale_};
}

void Screen::setBounds(const Rect& bounds) {
    if (!isPositiveAndFinite(bounds.size.width) || !isPositiveAndFinite(bounds.size.height)) return;
    portraitSize_ = bounds.size;
    if (isLandscape()) std::swap(portraitSize_.width, portraitSize_.height);
    nativeSize_.reset();
}

void Screen::setScale(double scale) {
    if (isPositiveAndFinite(scale)) scale_ = scale;
}

void Screen::setNativeScale(double nativeScale) {
    if (!isPositiveAndFinite(nativeScale)) return;
    nativeScale_ = nativeScale;
    nativeSize_.reset();
}

bool Screen::setDisplayOf(const device::Model& model) {
    if (!model.display) return false;
    const auto& d = *model.display;
    for (double value : {d.width, d.height, d.scale, d.nativeScale, d.nativeWidth, d.nativeHeight}) {
        if (!isPositiveAndFinite(value)) return false;
    }
    portraitSize_ = {d.width, d.height};
    scale_ = d.scale;
    nativeScale_ = d.nativeScale;
    nativeSize_ = Size{d.nativeWidth, d.nativeHeight};
    safeArea_ = EdgeInsets{d.safeTop, 0, d.safeBottom, 0};
    return true;
}

void Screen::resetToDefault() {
    portraitSize_ = {375, 667};
    scale_ = 2;
    nativeScale_ = 2;
    nativeSize_.reset();
    safeArea_ = {};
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
