#pragma once
// Crosshairs with a circle of the accessory diffuser's size, drawn over the screen where the front
// camera is. Fixed on the main screen and the placement screen; on the adjustment screen the user
// drags them in fine steps (a fifth of the finger's movement), within 2 mm of the model's built-in
// position when it has one.
//
// Centres passed in and read back outside are in the points of the standard display setting;
// inside, every centre is held multiplied by the display-zoom factor (the points of the display as
// set). The overlay fills its container; positions are right because the container's origin is
// the screen's.
#include <memory>
#include <optional>

#include "platform/foundation/ObserverList.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace vantelo {

class AccessoryPlacementCrosshairsOverlay : public ui::View {
public:
    static constexpr double MOVING_SPEED = 0.2;  // share of the finger's movement

    // `center` in screen coordinates, not zoom-scaled. A start farther than 2 mm from the
    // built-in position is pulled onto it.
    static std::shared_ptr<AccessoryPlacementCrosshairsOverlay> make(const ui::Color& color, bool isDraggable,
                                                                     bool noInnerLines, const ui::Rect& frame,
                                                                     ui::Point center);

    AccessoryPlacementCrosshairsOverlay(const ui::Color& color, bool isDraggable, bool noInnerLines,
                                        const ui::Rect& frame, ui::Point center);

    // Zoom-scaled, in the overlay's coordinates.
    ui::Point crosshairsCenter;
    ui::Color color;
    std::optional<ui::Point> restrictiveBoundsCenter;  // zoom-scaled; none without a built-in position
    bool isDraggable = false;
    bool noInnerLines = false;
    double circleDiameterPx = 0;      // points: 26.5 mm
    double restrictiveDistance = 0;   // points: 2 mm, half the side of the allowed square
    bool isDragging = false;
    ui::Point touchOffset;
    ui::Point crosshairsCenterAtTouchStart;

    // The centre in the points of the standard display setting. While the crosshairs have not
    // moved this is exactly the point they started from (the one given, or the built-in position
    // they were pulled to), so dividing by the zoom factor cannot make an untouched position look
    // changed.
    ui::Point unscaledCrosshairsCenter() const;

    virtual void keepRelativePosition();
    virtual bool isTouchOutOfBounds(ui::Point point) const;
    virtual bool isOutOfRestriction(ui::Point point) const;

    void orientationChanged();

    // The first finger, in the overlay's coordinates.
    void touchesBegan(ui::Point location);
    void touchesMoved(ui::Point location);
    void touchesEnded();
    void touchesCancelled();

    void draw(const ui::Rect& rect) override;

private:
    void startObserving();
    // Places the view that names the crosshairs for the touch console over their centre.
    void placeHandle();

    ui::Point startCenter_;           // zoom-scaled, as first set
    ui::Point startCenterUnscaled_;   // what produced it
    std::shared_ptr<ui::View> handle_;
    foundation::Observation orientationObservation_;
};

}  // namespace vantelo
