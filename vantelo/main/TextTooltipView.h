#pragma once
// The content of a tooltip that says one thing: a label the presenter fills. Made from the nib
// "TextTooltipView", which keeps the label inside the bubble (16 points each side, clear of the
// tip), so a tooltip the label's width plus 32 points wide and 60 high fits its text.
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/View.h"

namespace vantelo {

class TextTooltipView : public ui::View {
public:
    using ui::View::View;

    // Registers the nib "TextTooltipView".
    static void registerNib();

    ui::Outlet<ui::Label> textLabel{"textLabel"};
};

}  // namespace vantelo
