/*
 * Draws a crosshair and a circle over the front camera's spot and, when draggable, lets the user
 * move them in damped steps inside a square around the built-in position. make builds the shared
 * overlay, subscribes it to orientation changes, attaches a TouchForwarder that relays touches
 * through a weak pointer, and adds a CrosshairsHandle subview that follows the centre and reports
 * it in the text snapshot. Touch handling changes crosshairsCenter, moves the handle and asks for
 * a redraw, and draw reads the same centre. On rotation the centres are converted to the fixed
 * coordinate space at once and converted back on the main queue once the interface has turned.
 */
#include "vantelo/main/AccessoryPlacementCrosshairsOverlay.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/support/DisplayZoomUtil.h"

namespace vantelo {
namespace {

constexpr double kAccessoryDiameterMillimetres = 26.5;
constexpr double kRestrictionMillimetres = 2;
constexpr double kLineWidth = 2.5;  // points
// Each arm reaches 0.75 diameters from the centre, and the same distance is the half-side of the
// grab square and of the handle; a 100-point circle gives 75-point arms and a 150-point square.
constexpr double kCrossShare = 0.75;  // half a line's length, in diameters
// Margins of the superview that a dragging finger must stay inside, in points.
constexpr double kSideMargin = 32;
constexpr double kTopMargin = 16;  // below the safe area
constexpr double kBottomMargin = 120;

// Formats a rectangle as "(x, y, width, height)" for the rotation logs.
std::string describe(const ui::Rect& rect) {
    return "(" + foundation::describe(rect.origin.x) + ", " + foundation::describe(rect.origin.y) + ", " +
           foundation::describe(rect.width()) + ", " + foundation::describe(rect.height()) + ")";
}

// Hands the overlay's touches to it: the platform delivers touches to controls and gesture
// recognisers, and the overlay follows the finger itself.
class TouchForwarder final : public ui::GestureRecognizer {
public:
    // Holds the overlay weakly so it does not keep it alive; each callback does nothing once the
    // overlay is gone.
    explicit TouchForwarder(std::weak_ptr<AccessoryPlacementCrosshairsOverlay> overlay) : overlay_(std::move(overlay)) {}

    void touchBegan(const ui::Touch& touch) override {
        ui::GestureRecognizer::touchBegan(touch);
        // The location is converted into the overlay's coordinates, which is what touchesBegan and
        // touchesMoved compare against crosshairsCenter.
        if (auto overlay = overlay_.lock()) overlay->touchesBegan(touch.location(overlay.get()));
    }
    void touchMoved(const ui::Touch& touch) override {
        ui::GestureRecognizer::touchMoved(touch);
        if (auto overlay = overlay_.lock()) overlay->touchesMoved(touch.location(overlay.get()));
    }
    void touchEnded(const ui::Touch& touch) override {
        ui::GestureRecognizer::touchEnded(touch);
        if (auto overlay = overlay_.lock()) overlay->touchesEnded();
    }
    void touchCancelled(const ui::Touch& touch) override {
        ui::GestureRecognizer::touchCancelled(touch);
        if (auto overlay = overlay_.lock()) overlay->touchesCancelled();
    }

private:
    std::weak_ptr<AccessoryPlacementCrosshairsOverlay> overlay_;
};

// Names the crosshairs in the window's text snapshot and gives the touch console their place; it
// takes no touches itself (they go to the overlay under it).
class CrosshairsHandle final : public ui::View {
public:
    // overlay_ is a plain reference; the overlay holds this view in handle_ and as a subview.
    explicit CrosshairsHandle(const AccessoryPlacementCrosshairsOverlay& overlay) : overlay_(overlay) {
        // With interaction off, touches on the handle fall through to the overlay and its
        // forwarder.
        setUserInteractionEnabled(false);
        setOutletName("crosshairs");
    }
    std::optional<ui::SnapshotText> snapshotText() override {
        // Rounded to one decimal, so 123.46 reads as 123.5.
        const ui::Point c = overlay_.unscaledCrosshairsCenter();
        return ui::SnapshotText{"crosshairs", "at " + foundation::describe(std::round(c.x * 10) / 10) + ", " +
                                                  foundation::describe(std::round(c.y * 10) / 10)};
    }

private:
    const AccessoryPlacementCrosshairsOverlay& overlay_;
};

}  // namespace

// The overlay must already be owned by a shared_ptr before the observer and the forwarder take
// weak references to it, which the constructor cannot do. placeHandle runs last because it does
// nothing until handle_ is set.
std::shared_ptr<AccessoryPlacementCrosshairsOverlay> AccessoryPlacementCrosshairsOverlay::make(
    const ui::Color& color, bool isDraggable, bool noInnerLines, const ui::Rect& frame, ui::Point center) {
    auto overlay = std::make_shared<AccessoryPlacementCrosshairsOverlay>(color, isDraggable, noInnerLines, frame, center);
    overlay->startObserving();
    overlay->addGestureRecognizer(std::make_shared<TouchForwarder>(overlay));
    overlay->handle_ = std::make_shared<CrosshairsHandle>(*overlay);
    overlay->addSubview(overlay->handle_);
    overlay->placeHandle();
    return overlay;
}

AccessoryPlacementCrosshairsOverlay::AccessoryPlacementCrosshairsOverlay(const ui::Color& color, bool isDraggable,
                                                                         bool noInnerLines, const ui::Rect& frame,
                                                                         ui::Point center)
    : ui::View(frame), color(color) {
    restrictiveBoundsCenter = CameraPosition::defaultFrontCameraPositionOnScreen();
    const double z = DisplayZoomUtil::zoomFactor();
    circleDiameterPx = z * CameraPosition::pointsForMillimetres(kAccessoryDiameterMillimetres);
    restrictiveDistance = z * CameraPosition::pointsForMillimetres(kRestrictionMillimetres);
    // With zoom 1 and a restrictiveDistance of 12 points, a start 20 points to the right of the
    // built-in position is out of restriction, so the crosshairs start on the built-in position
    // instead.
    crosshairsCenter = {z * center.x, z * center.y};
    startCenterUnscaled_ = center;
    this->isDraggable = isDraggable;
    this->noInnerLines = noInnerLines;
    if (restrictiveBoundsCenter) {
        const ui::Point builtIn = *restrictiveBoundsCenter;
        // Scaled before the check below, because isOutOfRestriction compares against the
        // zoom-scaled centre.
        restrictiveBoundsCenter = ui::Point{z * builtIn.x, z * builtIn.y};
        if (isOutOfRestriction(crosshairsCenter)) {
            crosshairsCenter = *restrictiveBoundsCenter;
            // Keeps the unscaled built-in point, so reading the centre back gives it exactly.
            startCenterUnscaled_ = builtIn;
        }
    }
    // Recorded after any pull, so it matches the centre the overlay actually starts with.
    startCenter_ = crosshairsCenter;
    setBackgroundColor(ui::Color::clearColor());
    setUserInteractionEnabled(true);
}

void AccessoryPlacementCrosshairsOverlay::startObserving() {
    // The callback holds the overlay weakly, so a notification that arrives after it is gone does
    // nothing.
    orientationObservation_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Device::orientationDidChangeNotification, [weak = foundation::weakFrom(this)](const foundation::Notification&) {
            if (auto self = weak.lock()) self->orientationChanged();
        });
}

ui::Point AccessoryPlacementCrosshairsOverlay::unscaledCrosshairsCenter() const {
    // Exact equality: any change, including one from rotation, makes the centre go through the
    // division.
    if (crosshairsCenter == startCenter_) return startCenterUnscaled_;
    const double z = DisplayZoomUtil::zoomFactor();
    return {crosshairsCenter.x / z, crosshairsCenter.y / z};
}

void AccessoryPlacementCrosshairsOverlay::orientationChanged() { keepRelativePosition(); }

// The screen's coordinate space turns with the interface and its fixed space does not, so
// converting out to the fixed space and back keeps the same physical spot. Both points are
// converted before the asynchronous work runs.
void AccessoryPlacementCrosshairsOverlay::keepRelativePosition() {
    auto& screen = ui::Screen::main();
    foundation::log("Bounds before orientation changed: " + describe(screen.bounds()));
    auto& main = foundation::DispatchQueue::main();
    const auto weak = foundation::weakFrom(this);
    // Converted now, in the orientation they were taken in; back once the interface has rotated.
    if (restrictiveBoundsCenter) {
        const ui::Point fixed = screen.coordinateSpace().convert(*restrictiveBoundsCenter, screen.fixedCoordinateSpace());
        main.async([weak, fixed] {
            auto self = weak.lock();
            if (!self) return;
            const auto& s = ui::Screen::main();
            self->restrictiveBoundsCenter = s.coordinateSpace().convertFrom(fixed, s.fixedCoordinateSpace());
        });
    }
    const ui::Point fixed = screen.coordinateSpace().convert(crosshairsCenter, screen.fixedCoordinateSpace());
    // Queued on the main queue after the restriction task, so the bounds centre is already
    // converted when this one runs.
    main.async([weak, fixed] {
        auto self = weak.lock();
        if (!self) return;
        const auto& s = ui::Screen::main();
        foundation::log("Bounds after orientation changed: " + describe(s.bounds()));
        self->crosshairsCenter = s.coordinateSpace().convertFrom(fixed, s.fixedCoordinateSpace());
        // The overlay is refitted to the rotated screen bounds before the handle is placed again.
        self->setFrame(s.bounds());
        self->placeHandle();
        self->setNeedsDisplay();
    });
}

// Example: parent bounds of 390 by 844 and a 47-point top inset leave x from 32 to 358 and y from
// 63 to 724.
bool AccessoryPlacementCrosshairsOverlay::isTouchOutOfBounds(ui::Point point) const {
    const auto parent = superview();
    if (!parent) return true;  // nowhere to be inside of
    const ui::Rect b = parent->bounds();
    const double t = safeAreaInsets().top;
    return point.x < b.minX() + kSideMargin || point.x > b.maxX() - kSideMargin || point.y < b.minY() + kTopMargin + t ||
           point.y > b.maxY() - kBottomMargin;
}

// The axes are checked separately, so the allowed area is a square; a point on its diagonal can be
// up to about 1.41 times restrictiveDistance from the centre.
bool AccessoryPlacementCrosshairsOverlay::isOutOfRestriction(ui::Point point) const {
    if (!restrictiveBoundsCenter) return false;
    if (std::abs(point.x - restrictiveBoundsCenter->x) > restrictiveDistance) {
        foundation::log("Out of restriction on x-axis");
        return true;
    }
    if (std::abs(point.y - restrictiveBoundsCenter->y) > restrictiveDistance) {
        foundation::log("Out of restriction on y-axis");
        return true;
    }
    return false;
}

void AccessoryPlacementCrosshairsOverlay::touchesBegan(ui::Point location) {
    if (!isDraggable) return;
    const double h = kCrossShare * circleDiameterPx;
    const ui::Point c = crosshairsCenter;
    // Only a touch strictly inside the square around the centre starts a drag. The offset stops
    // the centre from jumping under the finger: centre (200, 300) and touch (210, 290) give an
    // offset of (-10, 10).
    if (c.x - h < location.x && location.x < c.x + h && c.y - h < location.y && location.y < c.y + h) {
        isDragging = true;
        touchOffset = {c.x - location.x, c.y - location.y};
        crosshairsCenterAtTouchStart = c;
    }
}

void AccessoryPlacementCrosshairsOverlay::touchesMoved(ui::Point location) {
    if (!isDragging) return;
    // A touch outside the margins is ignored, but the drag stays on.
    if (isTouchOutOfBounds(location)) {
        foundation::log("Touch out of bounds");
        return;
    }
    const ui::Point s = crosshairsCenterAtTouchStart;
    // Damped step from the centre at touch start: start (200, 300), offset (-10, 10) and finger
    // (260, 290) aim at (250, 300), and 200 + 50 × 0.2 gives x = 210.
    const ui::Point next{s.x + (location.x + touchOffset.x - s.x) * MOVING_SPEED,
                         s.y + (location.y + touchOffset.y - s.y) * MOVING_SPEED};
    if (isOutOfRestriction(next)) {
        // A blocked move keeps the centre where it is and takes the offset again from the current
        // centre and this finger position.
        touchOffset = {crosshairsCenter.x - location.x, crosshairsCenter.y - location.y};
        return;
    }
    foundation::log("Updating center to x: " + foundation::describe(std::round(next.x)) +
                    " y: " + foundation::describe(std::round(next.y)));
    crosshairsCenter = next;
    placeHandle();
    setNeedsDisplay();
}

// Once a drag ends, moves are ignored until a new touch lands in the grab square.
void AccessoryPlacementCrosshairsOverlay::touchesEnded() { isDragging = false; }

void AccessoryPlacementCrosshairsOverlay::touchesCancelled() { isDragging = false; }

void AccessoryPlacementCrosshairsOverlay::placeHandle() {
    if (!handle_) return;
    const double h = kCrossShare * circleDiameterPx;
    // The handle covers the same square that touchesBegan accepts for a grab.
    handle_->setFrame({crosshairsCenter.x - h, crosshairsCenter.y - h, 2 * h, 2 * h});
}

// The cross is stroked first. With noInnerLines the circle is filled black over the cross and then
// stroked, so only the arm parts outside the circle stay visible.
void AccessoryPlacementCrosshairsOverlay::draw(const ui::Rect&) {
    auto* context = ui::GraphicsContext::current();
    if (!context) return;
    context->setStrokeColor(color);
    context->setFillColor(ui::Color::blackColor());
    context->setLineWidth(kLineWidth);

    const double h = kCrossShare * circleDiameterPx;
    const ui::Point c = crosshairsCenter;
    ui::BezierPath cross;
    cross.moveTo({c.x - h, c.y});
    cross.addLineTo({c.x + h, c.y});
    cross.moveTo({c.x, c.y - h});
    cross.addLineTo({c.x, c.y + h});
    context->strokePath(cross, kLineWidth);

    ui::BezierPath circle;
    circle.addArc(c, circleDiameterPx / 2, 0, 2 * std::numbers::pi, true);
    // Black inside the circle hides the lines there.
    if (noInnerLines) context->fillPath(circle);
    context->strokePath(circle, kLineWidth);
}

}  // namespace vantelo
