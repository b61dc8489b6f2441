#pragma once
#include "platform/ui/Geometry.h"

namespace ui {

// Something with its own coordinates on the screen: the screen in the interface's orientation,
// the screen in portrait (its fixed space), and later views. Every space knows how to reach the
// screen's fixed space and back, so any two can convert points through it.
class CoordinateSpace {
public:
    CoordinateSpace() = default;
    CoordinateSpace(const CoordinateSpace&) = delete;
    CoordinateSpace& operator=(const CoordinateSpace&) = delete;
    virtual ~CoordinateSpace() = default;

    virtual Rect bounds() const = 0;

    // `point`, given in this space, in the coordinates of `to`.
    Point convert(Point point, const CoordinateSpace& to) const;
    // `point`, given in the coordinates of `from`, in this space.
    Point convertFrom(Point point, const CoordinateSpace& from) const;

protected:
    virtual Point toFixedScreenSpace(Point point) const = 0;
    virtual Point fromFixedScreenSpace(Point point) const = 0;
};

}  // namespace ui
