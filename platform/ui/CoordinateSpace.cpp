#include "platform/ui/CoordinateSpace.h"

namespace ui {

Point CoordinateSpace::convert(Point point, const CoordinateSpace& to) const {
    // A space converted to itself is left untouched, so no rounding can creep in.
    if (&to == this) return point;
    return to.fromFixedScreenSpace(toFixedScreenSpace(point));
}

Point CoordinateSpace::convertFrom(Point point, const CoordinateSpace& from) const {
    return from.convert(point, *this);
}

}  // namespace ui
