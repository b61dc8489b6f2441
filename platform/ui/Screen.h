#pragma once
#include <optional>

#include "platform/ui/CoordinateSpace.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InterfaceOrientation.h"

namespace device {
struct Model;
}

namespace ui {

// The device's display. Headless: its size, scales and the interface orientation are whatever
// the host or a test sets (the host sets the emulated model's); by default a 375 × 667-point
// portrait display at scale 2 with display zoom off (nativeScale equal to scale).
//
// Two coordinate spaces, as on the platform: `fixedCoordinateSpace()` is the display held in
// portrait, origin at its top-left corner, whatever the interface does; `coordinateSpace()`
// follows the interface orientation, origin at the top-left corner the user sees. In portrait
// the two coincide.
//
// Main thread only.
class Screen {
public:
    static Screen& main();

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // In the current orientation: landscape swaps width and height. The origin is always (0, 0).
    Rect bounds() const;
    // The display in pixels, portrait: the panel's pixels when the display is a model's, else the
    // portrait bounds times `nativeScale`.
    Rect nativeBounds() const;
    double scale() const { return scale_; }
    double nativeScale() const { return nativeScale_; }
    InterfaceOrientation orientation() const { return orientation_; }
    // The portrait safe area's insets (the application runs in portrait): the model's when its
    // display was set, else none. New windows take them.
    EdgeInsets safeAreaInsets() const { return safeArea_; }
    void setSafeAreaInsets(EdgeInsets insets) { safeArea_ = insets; }

    // Bounds as `bounds()` reports them in the current orientation; the origin is ignored.
    // A width, height or scale that is not positive and finite is ignored: it would make every
    // conversion and the display-zoom factor meaningless.
    void setBounds(const Rect& bounds);
    void setScale(double scale);
    void setNativeScale(double nativeScale);
    void setOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }
    // Becomes the display of `model` as the device catalogue gives it: its size in points, scale,
    // native scale, panel pixels and safe area. A model without display data (unrecognised, or without a
    // screen) leaves the screen as it is: false.
    bool setDisplayOf(const device::Model& model);

    // The display's brightness, 0 … 1; values outside are clamped, NaN is ignored.
    double brightness() const { return brightness_; }
    void setBrightness(double brightness);
    // Portrait, 375 × 667 points, scale 2, nativeScale 2, no safe-area insets, brightness 0.5. The test environment's
    // reset of shared instances calls this.
    void resetToDefault();

    const CoordinateSpace& coordinateSpace() const { return current_; }
    const CoordinateSpace& fixedCoordinateSpace() const { return fixed_; }

private:
    Screen() = default;

    class Space final : public CoordinateSpace {
    public:
        Space(const Screen& screen, bool fixed) : screen_(screen), fixed_(fixed) {}
        Rect bounds() const override;

    protected:
        Point toFixedScreenSpace(Point point) const override;
        Point fromFixedScreenSpace(Point point) const override;

    private:
        const Screen& screen_;
        bool fixed_;
    };

    bool isLandscape() const;

    Size portraitSize_{375, 667};  // points
    double scale_ = 2;
    double nativeScale_ = 2;
    EdgeInsets safeArea_;
    std::optional<Size> nativeSize_;  // panel pixels, portrait, when a model's display was set
    InterfaceOrientation orientation_ = InterfaceOrientation::portrait;
    double brightness_ = 0.5;
    Space current_{*this, false};
    Space fixed_{*this, true};
};

}  // namespace ui
