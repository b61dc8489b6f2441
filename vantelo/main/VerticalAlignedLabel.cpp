/*
 * Draws the label's text in a rectangle cut to the height the text needs and moved to the top or
 * the bottom. The other content modes get the whole rectangle, in which the label centres its
 * text.
 */
#include "vantelo/main/VerticalAlignedLabel.h"

namespace vantelo {

void VerticalAlignedLabel::drawText(const ui::Rect& rect) {
    const double fitting = sizeThatFits(rect.size).height;
    switch (contentMode()) {
    case ui::ContentMode::top:
        ui::Label::drawText({rect.origin.x, rect.origin.y, rect.size.width, fitting});
        return;
    case ui::ContentMode::bottom:
        ui::Label::drawText({rect.origin.x, rect.origin.y + rect.size.height - fitting, rect.size.width, fitting});
        return;
    default:
        ui::Label::drawText(rect);
    }
}

}  // namespace vantelo
