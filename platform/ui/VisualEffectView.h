#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace ui {

struct BlurEffect {
    enum class Style { extraLight, light, dark, regular, prominent };
    Style style = Style::regular;
};

// A blur over what lies behind it (nothing is blurred headless; the effect is kept). Its subviews
// belong in contentView().
class VisualEffectView : public View {
public:
    explicit VisualEffectView(BlurEffect effect, Rect frame = {});

    const BlurEffect& effect() const { return effect_; }
    std::shared_ptr<View> contentView();

private:
    BlurEffect effect_;
    std::shared_ptr<View> content_;
};

}  // namespace ui
