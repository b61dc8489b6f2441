/*
 * Builds a path by appending elements, and tracks the current point and the subpath start as each
 * element moves them. The shape constructors add one closed element; moveTo starts a subpath,
 * lines and arcs extend it, and close returns to its start. Drawing hands the whole path, with its
 * line width, to the current graphics context and does nothing when there is none.
 */
#include "platform/ui/BezierPath.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace ui {

namespace {

// The element of a closed shape drawn within `rect`.
PathElement shapeElement(PathElement::Kind kind, const Rect& rect, double radius = 0) {
    PathElement element;
    element.kind = kind;
    element.rect = rect;
    element.radius = radius;
    return element;
}

}  // namespace

BezierPath BezierPath::rect(const Rect& rect) {
    BezierPath path;
    path.elements_.push_back(shapeElement(PathElement::Kind::rect, rect));
    // The current point becomes the rect's origin, while the oval leaves it unset and sets no
    // subpath start.
    path.current_ = rect.origin;
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& rect, double cornerRadius) {
    BezierPath path;
    path.elements_.push_back(shapeElement(PathElement::Kind::roundedRect, rect, cornerRadius));
    path.current_ = rect.origin;
    return path;
}

BezierPath BezierPath::ovalIn(const Rect& rect) {
    BezierPath path;
    path.elements_.push_back(shapeElement(PathElement::Kind::oval, rect));
    return path;
}

void BezierPath::moveTo(Point point) {
    PathElement element;
    element.kind = PathElement::Kind::moveTo;
    element.point = point;
    elements_.push_back(element);
    current_ = point;
    subpathStart_ = point;
}

void BezierPath::addLineTo(Point point) {
    PathElement element;
    element.kind = PathElement::Kind::lineTo;
    element.point = point;
    elements_.push_back(element);
    current_ = point;
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    PathElement element;
    element.kind = PathElement::Kind::arc;
    element.center = center;
    element.radius = radius;
    element.startAngle = startAngle;
    element.endAngle = endAngle;
    element.clockwise = clockwise;
    elements_.push_back(element);
    // The end point lies on the circle at the end angle: centre (0,0), radius 10 and end angle π/2
    // give (0,10), with y pointing down.
    current_ = Point{center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
    // The arc's start becomes the subpath start only when none is set yet; after a moveTo, the
    // moveTo point stays.
    if (!subpathStart_) subpathStart_ = Point{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
}

void BezierPath::close() {
    PathElement element;
    element.kind = PathElement::Kind::close;
    elements_.push_back(element);
    // The current point returns to the subpath start, which is still empty if neither moveTo nor
    // an arc set it.
    current_ = subpathStart_;
}

void BezierPath::appendPath(const BezierPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // An appended path without a current point keeps this one's, and its subpath start is never
    // taken over.
    if (other.current_) current_ = other.current_;
}

void BezierPath::stroke() const {
    if (auto* context = GraphicsContext::current()) context->strokePath(*this, lineWidth_);
}

void BezierPath::fill() const {
    if (auto* context = GraphicsContext::current()) context->fillPath(*this);
}

}  // namespace ui
