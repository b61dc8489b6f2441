/*
 * Backs the view with a gradient layer and keeps the layer's two colours resolved for the current
 * traits: setting either colour, or a change of traits, pushes both resolved colours to the layer.
 */
#include "vantelo/main/GradientView.h"

namespace vantelo {

std::shared_ptr<ui::Layer> GradientView::makeLayer() const { return std::make_shared<ui::GradientLayer>(); }

// The cast holds because makeLayer gives this view a gradient layer.
ui::GradientLayer& GradientView::gradientLayer() { return static_cast<ui::GradientLayer&>(layer()); }

void GradientView::setFirstColor(const ui::Color& color) {
    first_ = color;
    updateColors();
}

void GradientView::setSecondColor(const ui::Color& color) {
    second_ = color;
    updateColors();
}

// A colour may resolve differently under the new traits, so the layer's colours are computed
// again.
void GradientView::traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    ui::View::traitCollectionDidChange(previous);
    updateColors();
}

void GradientView::updateColors() {
    const auto traits = traitCollection();
    gradientLayer().setColors({first_.resolvedColor(traits), second_.resolvedColor(traits)});
}

}  // namespace vantelo
