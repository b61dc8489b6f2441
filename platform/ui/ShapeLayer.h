/*
 * Holds a shape layer's drawing state: an optional path, optional fill and stroke colours and a
 * line width. Each is stored and returned exactly as set.
 */
#pragma once
#include <optional>

#include "platform/ui/Layer.h"

namespace ui {

// A layer that draws a path.
class ShapeLayer : public Layer {
public:
    const std::optional<BezierPath>& path() const { return path_; }
    void setPath(std::optional<BezierPath> path) { path_ = std::move(path); }
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> color) { fillColor_ = std::move(color); }
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> color) { strokeColor_ = std::move(color); }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

private:
    std::optional<BezierPath> path_;
    // A new layer fills with black and has no stroke colour until one is set.
    std::optional<Color> fillColor_ = Color::blackColor();
    std::optional<Color> strokeColor_;
    // Defaults to 1; setLineWidth stores any value it is given.
    double lineWidth_ = 1;
};

}  // namespace ui
