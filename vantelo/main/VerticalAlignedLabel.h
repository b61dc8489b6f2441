#pragma once
#include "platform/ui/Label.h"

namespace vantelo {

// A label whose text sits at its top (content mode top) or bottom (content mode bottom) instead
// of its middle.
class VerticalAlignedLabel : public ui::Label {
public:
    using ui::Label::Label;

    void drawText(const ui::Rect& rect) override;
};

}  // namespace vantelo
