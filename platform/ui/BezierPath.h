#pragma once
// A path as a list of drawing elements. Nothing is rasterised: stroking or filling records the
// path with the current colour and line width in the current graphics context, so a test can
// read exactly what a view drew.
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

struct PathElement {
    enum class Kind { moveTo, lineTo, arc, close, rect, roundedRect, oval };

    Kind kind = Kind::moveTo;
    Point point;          // moveTo, lineTo
    Point center;         // arc
    double radius = 0;    // arc; roundedRect corner radius
    double startAngle = 0;  // radians, y downwards
    double endAngle = 0;    // radians
    bool clockwise = true;
    Rect rect;            // rect, roundedRect, oval

    bool operator==(const PathElement&) const = default;
};

class BezierPath {
public:
    BezierPath() = default;
    static BezierPath rect(const Rect& rect);
    static BezierPath roundedRect(const Rect& rect, double cornerRadius);
    static BezierPath ovalIn(const Rect& rect);

    void moveTo(Point point);
    void addLineTo(Point point);
    // A circular arc; the path first draws a line from the current point to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void appendPath(const BezierPath& other);

    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const { return current_; }

    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

    // Record the path in the current graphics context with its colour and this line width.
    void stroke() const;
    void fill() const;

    bool operator==(const BezierPath&) const = default;

private:
    std::vector<PathElement> elements_;
    std::optional<Point> current_;
    std::optional<Point> subpathStart_;
    double lineWidth_ = 1;
};

}  // namespace ui
