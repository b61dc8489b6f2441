/*
 * Draws four rounded corner marks around the rectangle r. Each setter stores its value and asks
 * for a redraw, and draw strokes the path that cornerPath builds from the current values.
 */
#include "vantelo/main/CornerRect.h"

#include <numbers>

#include "platform/ui/BezierPath.h"

namespace vantelo {

void CornerRect::setColor(const ui::Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void CornerRect::setCornerSize(double size) {
    cornerSize_ = size;
    setNeedsDisplay();
}

void CornerRect::setLineWidth(double width) {
    lineWidth_ = width;
    setNeedsDisplay();
}

void CornerRect::setSegmentLength(double length) {
    segmentLength_ = length;
    setNeedsDisplay();
}

void CornerRect::setR(const ui::Rect& rect) {
    r_ = rect;
    setNeedsDisplay();
}

// Each corner is a separate subpath: an arm, a quarter arc and a second arm. For r = (0, 0, 100,
// 50), c = 6 and s = 14, the top left runs from (0, 26) to (0, 6), arcs to (6, 0) and ends at (20,
// 0).
ui::BezierPath CornerRect::cornerPath() const {
    constexpr double pi = std::numbers::pi;
    const double c = cornerSize_;
    const double s = segmentLength_;
    const double minX = r_.minX(), minY = r_.minY(), maxX = r_.maxX(), maxY = r_.maxY();
    ui::BezierPath path;
    path.setLineWidth(lineWidth_);
    // Top left.
    path.moveTo({minX, minY + s + c});
    path.addLineTo({minX, minY + c});
    path.addArc({minX + c, minY + c}, c, pi, 3 * pi / 2, true);
    path.addLineTo({minX + s + c, minY});
    // Top right.
    path.moveTo({maxX - s - c, minY});
    path.addLineTo({maxX - c, minY});
    path.addArc({maxX - c, minY + c}, c, 3 * pi / 2, 0, true);
    path.addLineTo({maxX, minY + s + c});
    // Bottom right.
    path.moveTo({maxX, maxY - s - c});
    path.addLineTo({maxX, maxY - c});
    path.addArc({maxX - c, maxY - c}, c, 0, pi / 2, true);
    path.addLineTo({maxX - s - c, maxY});
    // Bottom left.
    path.moveTo({minX + s + c, maxY});
    path.addLineTo({minX + c, maxY});
    path.addArc({minX + c, maxY - c}, c, pi / 2, pi, true);
    path.addLineTo({minX, maxY - s - c});
    return path;
}

void CornerRect::draw(const ui::Rect&) {
    color_.setStroke();
    // The stroke uses the line width stored in the path by cornerPath.
    cornerPath().stroke();
}

}  // namespace vantelo
