#pragma once
#include "platform/ui/GradientLayer.h"
#include "platform/ui/View.h"

namespace vantelo {

// A view drawn by a gradient layer from firstColor (top) to secondColor (bottom), resolved for
// the current appearance.
class GradientView : public ui::View {
public:
    using ui::View::View;

    const ui::Color& firstColor() const { return first_; }
    void setFirstColor(const ui::Color& color);
    const ui::Color& secondColor() const { return second_; }
    void setSecondColor(const ui::Color& color);
    ui::GradientLayer& gradientLayer();

    void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override;

protected:
    std::shared_ptr<ui::Layer> makeLayer() const override;

private:
    void updateColors();

    ui::Color first_ = ui::Color::clearColor();
    ui::Color second_ = ui::Color::clearColor();
};

}  // namespace vantelo
