#include "platform/ui/ColumnScrollView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ui {
namespace {

constexpr double kTitlePadding = 8;  // points above and below a title of several lines

// A button whose title may wrap made as tall as its title's lines and their padding.
void fitTitle(View& view) {
    auto* button = dynamic_cast<Button*>(&view);
    if (!button || button->displayedTitle().empty() || button->titleLabel()->numberOfLines() == 1) return;
    Rect f = button->frame();
    const double lines = button->titleLabel()->sizeThatFits({f.width(), 1e6}).height;
    f.size.height = std::max(f.height(), lines + 2 * kTitlePadding);
    button->setFrame(f);
}

}  // namespace

void ColumnScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    double below = -1;
    for (const auto& view : flowing) {
        if (view->isHidden()) continue;
        Rect f = view->frame();
        if (below >= 0) f.origin.y = std::max(f.origin.y, below + gap);
        if (auto label = std::dynamic_pointer_cast<Label>(view)) {
            f.size.height = std::max(f.height(), label->sizeThatFits({f.width(), 1e6}).height);
        }
        view->setFrame(f);
        below = f.maxY();
    }
    double contentBottom = 0, buttons = 0;
    for (const auto& child : subviews()) {
        const bool isButton = std::find(bottomButtons.begin(), bottomButtons.end(), child) != bottomButtons.end();
        if (!child->isHidden() && !isButton) contentBottom = std::max(contentBottom, child->frame().maxY());
    }
    for (const auto& button : bottomButtons) {
        if (button->isHidden()) continue;
        fitTitle(*button);
        buttons += button->frame().height() + buttonSpacing;
    }
    double y = std::max(contentBottom + buttonSpacing, bounds().height() - bottomMargin - (buttons - buttonSpacing));
    for (const auto& button : bottomButtons) {
        if (button->isHidden()) continue;
        const Rect f = button->frame();
        button->setFrame({f.origin.x, y, f.width(), f.height()});
        y += f.height() + buttonSpacing;
    }
    fitContent(*this, bottomMargin);
}

void fitContent(ScrollView& scroll, double bottomMargin) {
    double bottom = 0;
    for (const auto& child : scroll.subviews()) {
        if (!child->isHidden()) bottom = std::max(bottom, child->frame().maxY());
    }
    scroll.setContentSize({scroll.bounds().width(), bottom + bottomMargin});
}

}  // namespace ui
