#pragma once
#include "platform/ui/BezierPath.h"
#include "platform/ui/View.h"

namespace vantelo {

// Four corner marks around the rectangle r: at each corner a straight arm, a quarter circle of
// radius cornerSize and a second arm, each arm segmentLength long, stroked in color with
// lineWidth. It draws around r, not its bounds; r starts as the zero rectangle.
class CornerRect : public ui::View {
public:
    using ui::View::View;

    const ui::Color& color() const { return color_; }
    void setColor(const ui::Color& color);
    double cornerSize() const { return cornerSize_; }         // points
    void setCornerSize(double size);
    double lineWidth() const { return lineWidth_; }           // points
    void setLineWidth(double width);
    double segmentLength() const { return segmentLength_; }   // points
    void setSegmentLength(double length);
    ui::Rect r() const { return r_; }
    void setR(const ui::Rect& rect);

    // The marks as one path (clockwise arcs, angles in radians, y downwards).
    ui::BezierPath cornerPath() const;
    void draw(const ui::Rect& rect) override;

private:
    ui::Color color_ = ui::Color::systemOrangeColor();
    double cornerSize_ = 6;
    double lineWidth_ = 2;
    double segmentLength_ = 14;
    ui::Rect r_;
};

}  // namespace vantelo
