#pragma once
// A recording graphics context. View::draw runs inside one; every stroke, fill, text and image
// drawn is kept as an operation with the colour and line width in force, so tests read what a
// view drew. An image context (beginImageContext) also has a BGRA bitmap into which images are
// copied, for code that composes images.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Image;

struct DrawOperation {
    enum class Kind { stroke, fill, text, image };

    Kind kind = Kind::stroke;
    BezierPath path;              // stroke, fill
    std::optional<Color> color;   // stroke or fill colour in force; text colour
    double lineWidth = 1;         // stroke
    std::string text;             // text
    Rect rect;                    // text: the rectangle drawn into; image: where it went
};

class GraphicsContext {
public:
    GraphicsContext() = default;
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The innermost context being drawn into; nullptr outside drawing.
    static GraphicsContext* current();

    // Makes `context` current for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(GraphicsContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    void setStrokeColor(const Color& color) { strokeColor_ = color; }
    void setFillColor(const Color& color) { fillColor_ = color; }
    void setLineWidth(double width) { lineWidth_ = width; }

    // The context's own path, for code that draws with context calls.
    void moveTo(Point point) { path_.moveTo(point); }
    void addLineTo(Point point) { path_.addLineTo(point); }
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
        path_.addArc(center, radius, startAngle, endAngle, clockwise);
    }
    void addEllipse(const Rect& rect) { path_.appendPath(BezierPath::ovalIn(rect)); }
    void strokeCurrentPath();
    void fillCurrentPath();

    void strokePath(const BezierPath& path, double lineWidth);
    void fillPath(const BezierPath& path);
    void drawText(const std::string& text, const Rect& rect, const std::optional<Color>& color);
    void drawImage(const Image& image, Point origin);

    const std::vector<DrawOperation>& operations() const { return operations_; }

    // An image context of `size` points at `scale` (UIGraphicsBeginImageContextWithOptions).
    static void beginImageContext(Size size, bool opaque, double scale);
    static std::shared_ptr<const Image> imageFromCurrentImageContext();
    static void endImageContext();

private:
    std::optional<Color> strokeColor_ = Color::blackColor();
    std::optional<Color> fillColor_ = Color::blackColor();
    double lineWidth_ = 1;
    BezierPath path_;
    std::vector<DrawOperation> operations_;
    cv::Mat bitmap_;  // BGRA, image contexts only
    double scale_ = 1;
};

}  // namespace ui
