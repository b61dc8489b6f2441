#pragma once
// Plane geometry in points, as the platform's graphics layer has it: y grows downwards,
// rectangles are an origin and a size, transforms map (x, y) to
// (a·x + c·y + tx, b·x + d·y + ty).
#include <algorithm>
#include <cmath>
#include <ostream>

namespace ui {

struct Point {
    double x = 0;  // points
    double y = 0;  // points

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;   // points
    double height = 0;  // points

    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // Edges hold for negative sizes too: min is always the smaller coordinate.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }

    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // The maximum edges are outside, as on the platform.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect inset(const EdgeInsets& insets) const {
        return {minX() + insets.left, minY() + insets.top, width() - insets.left - insets.right,
                height() - insets.top - insets.bottom};
    }

    bool operator==(const Rect&) const = default;
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1;
    double tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static constexpr AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    // Positive angles (radians) turn the x axis towards the y axis, clockwise on screen.
    static AffineTransform rotation(double angle) {
        const double cosine = std::cos(angle);
        const double sine = std::sin(angle);
        return {cosine, sine, -sine, cosine, 0, 0};
    }

    bool isIdentity() const { return *this == identity(); }

    // This transform first, then `then`.
    constexpr AffineTransform concatenating(const AffineTransform& then) const {
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }

    // A singular transform has no inverse; like the platform, it is returned unchanged.
    AffineTransform inverted() const {
        const double determinant = a * d - b * c;
        if (determinant == 0 || !std::isfinite(determinant)) return *this;
        return {d / determinant,
                -b / determinant,
                -c / determinant,
                a / determinant,
                (c * ty - d * tx) / determinant,
                (b * tx - a * ty) / determinant};
    }

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

    bool operator==(const AffineTransform&) const = default;
};

// For diagnostics and test failures only; the platform's own text of a value is made elsewhere.
inline std::ostream& operator<<(std::ostream& out, const Point& p) { return out << '(' << p.x << ", " << p.y << ')'; }
inline std::ostream& operator<<(std::ostream& out, const Size& s) { return out << '(' << s.width << ", " << s.height << ')'; }
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << '(' << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ')';
}
inline std::ostream& operator<<(std::ostream& out, const EdgeInsets& i) {
    return out << "{top " << i.top << ", left " << i.left << ", bottom " << i.bottom << ", right " << i.right << '}';
}
inline std::ostream& operator<<(std::ostream& out, const AffineTransform& t) {
    return out << '[' << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", " << t.ty << ']';
}

}  // namespace ui
