/*
 * A value type placing one cell: frame, transform, opacity, stacking order and visibility.
 */
#pragma once
#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

// Where a cell goes and how it looks.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    AffineTransform transform;
    double alpha = 1;
    int zIndex = 0;
    bool hidden = false;

    static CollectionViewLayoutAttributes forCell(IndexPath indexPath) { return {indexPath, {}, {}, 1, 0, false}; }
    Point center() const { return frame.center(); }
    void setCenter(Point c) { frame.origin = {c.x - frame.size.width / 2, c.y - frame.size.height / 2}; }
    Size size() const { return frame.size; }
    // The centre stays fixed. Example: frame (0, 0, 100, 50) resized to 20×10 keeps centre (50,
    // 25), so the origin becomes (40, 20).
    void setSize(Size s) {
        const Point c = center();
        frame.size = s;
        setCenter(c);
    }
};

}  // namespace ui
