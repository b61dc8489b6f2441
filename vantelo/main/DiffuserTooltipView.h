#pragma once
// The content of the diffuser tooltip: a title and a "learn more" button that tells the
// presenter. Made from the nib "DiffuserTooltipView" for a 274 × 120 tooltip. The texts are
// filled each time the view moves to or from a superview.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/View.h"
#include "vantelo/main/TooltipViewDelegate.h"

namespace vantelo {

class DiffuserTooltipView : public ui::View {
public:
    using ui::View::View;

    // Registers the nib "DiffuserTooltipView".
    static void registerNib();

    void didMoveToSuperview() override;
    // Shorter than the nib, as where the pages leave less room above the diffuser button, the
    // title keeps one line at the top and the button takes the rest of the bubble.
    void layoutSubviews() override;
    // Action of `primaryButton`.
    void howToButtonPressed(ui::Button& sender);

    // Set by every presenter.
    std::weak_ptr<TooltipViewDelegate> tooltipViewDelegate;

    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Button> primaryButton{"primaryButton"};
};

}  // namespace vantelo
