/*
 * Declares the spinner's interface. The style is fixed at construction and picks the size and
 * default colour. The colour can be replaced, and the animating and hides-when-stopped flags
 * together decide visibility.
 */
#pragma once
#include <optional>

#include "platform/ui/View.h"

namespace ui {

// A spinner.
class ActivityIndicatorView : public View {
public:
    enum class Style { medium, large, whiteLarge, white, gray };

    explicit ActivityIndicatorView(Style style = Style::medium);

    Style style() const { return style_; }
    std::optional<Color> color() const { return color_; }
    // Overrides the colour the style chose; nullopt clears it.
    void setColor(std::optional<Color> color) { color_ = std::move(color); }
    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    Size intrinsicContentSize() const override;

    std::optional<SnapshotText> snapshotText() override;

private:
    Style style_;
    std::optional<Color> color_;
    bool animating_ = false;
    // The constructor hides the view whatever this holds.
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
