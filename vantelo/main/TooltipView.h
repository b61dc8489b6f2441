#pragma once
// A speech bubble that points at a control: a white rounded rectangle with a soft shadow and a
// triangular tip, around one content view (a TextTooltipView or a DiffuserTooltipView). The
// presenter chooses the frame and the tip's place, adds the tooltip to its view and removes it
// again; a tooltip that needs another size is made anew, never redrawn.
//
// The bottom 12 points of the view are kept free for a downward tip; a tip on the left lies
// outside the view's bounds, so the view does not clip.
#include <memory>
#include <optional>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"
#include "vantelo/main/ToolTipPosition.h"

namespace vantelo {

class TooltipView : public ui::View {
public:
    static constexpr double TRIANGLE_WIDTH = 24;  // points, the tip's long side

    // The tooltip with `contentView` as its only subview, pinned to its four edges.
    static std::shared_ptr<TooltipView> make(std::shared_ptr<ui::View> contentView, ToolTipPosition tipPosition,
                                             ui::Rect frame);
    // Use make(); public only for std::make_shared.
    TooltipView(ToolTipPosition tipPosition, ui::Rect frame);

    // True once the bubble has been drawn.
    bool isVisible() const { return isVisible_; }
    // The bubble's rectangle once drawn.
    std::optional<ui::Rect> roundRect() const { return roundRect_; }
    std::optional<ToolTipPosition> tipPosition() const { return tipPosition_; }

    // Draws the bubble on the first call only: later calls (a resize, a redraw) keep the shape.
    void draw(const ui::Rect& rect) override;

    // Where the tip points, in the view's own coordinates.
    ui::Point tipPoint() const;

    // The closed triangle of the tip for a bubble `roundRect` in a view `viewWidth` points wide.
    static ui::BezierPath tipPath(ToolTipPosition tipPosition, const ui::Rect& roundRect, double viewWidth);

private:
    bool isVisible_ = false;
    std::optional<ui::Rect> roundRect_;
    std::optional<ToolTipPosition> tipPosition_;
};

}  // namespace vantelo
