#pragma once
#include <vector>

#include "platform/ui/Layer.h"

namespace ui {

// A layer filled with a gradient between its colours, from startPoint to endPoint in unit
// coordinates of the layer (by default top centre to bottom centre).
class GradientLayer : public Layer {
public:
    enum class Type { axial, radial };

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations) { locations_ = std::move(locations); }
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point point) { startPoint_ = point; }
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point point) { endPoint_ = point; }
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
    Type type_ = Type::axial;
};

}  // namespace ui
