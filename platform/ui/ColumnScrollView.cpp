#include "platform/ui/ColumnScrollView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"

namespace ui {
namespace {

constexpr double kTitlePadding = 8;  // points above and below a title of several lines

// The height a view needs in the column at `width`: a label its lines, a button whose title may
// wrap its title's lines and their padding, at least `built` either way; a vertical stack exactly
// the views it shows (a block of rows shrinks when one is hidden); any other view `built`.
double neededHeight(View& view, double width, double built) {
    if (auto* stack = dynamic_cast<StackView*>(&view); stack && stack->axis() == StackView::Axis::vertical) {
        double height = 0;
        int shown = 0;
        for (const auto& row : stack->arrangedSubviews()) {
            if (row->isHidden()) continue;
            const double intrinsic = row->intrinsicContentSize().height;
            height += intrinsic >= 0 ? intrinsic : row->frame().height();
            ++shown;
        }
        return height + std::max(0, shown - 1) * stack->spacing();
    }
    if (auto* label = dynamic_cast<Label*>(&view)) return std::max(built, label->sizeThatFits({width, 1e6}).height);
    auto* button = dynamic_cast<Button*>(&view);
    if (!button || button->displayedTitle().empty() || button->titleLabel()->numberOfLines() == 1) return built;
    return std::max(built, button->titleLabel()->sizeThatFits({width, 1e6}).height + 2 * kTitlePadding);
}

}  // namespace

ColumnScrollView::Place& ColumnScrollView::builtPlace(const View& view) {
    const Rect f = view.frame();
    auto [it, made] = places_.try_emplace(&view);
    Place& place = it->second;
    // A top or a height the column did not give was set by the screen: it is built so now.
    if (made || f.minY() != place.given.minY()) place.top = f.minY();
    if (made || f.height() != place.given.height()) place.height = f.height();
    place.given = f;
    return place;
}

void ColumnScrollView::give(View& view, double top, double height) {
    const Rect f = view.frame();
    const Rect laid{f.minX(), top, f.width(), height};
    if (f != laid) view.setFrame(laid);
    places_[&view].given = laid;
}

void ColumnScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Views no longer in the column are forgotten (and a new view at the same address is new).
    std::erase_if(places_, [this](const auto& entry) {
        const auto holds = [&](const auto& views) {
            return std::any_of(views.begin(), views.end(), [&](const auto& v) { return v.get() == entry.first; });
        };
        return !holds(flowing) && !holds(bottomButtons);
    });

    // Built places first, all of them: a hidden view's place tells how far the views below it
    // close up.
    std::vector<Place> built;
    built.reserve(flowing.size());
    for (const auto& view : flowing) built.push_back(builtPlace(*view));

    double closedUp = 0;  // room given up by the hidden views so far
    double below = -1;    // bottom of the last shown view
    for (std::size_t i = 0; i < flowing.size(); ++i) {
        View& view = *flowing[i];
        if (view.isHidden()) {
            // Its place and the spacing above it, so the next view keeps its own spacing to the
            // one above; the first view gives up its place up to the next one.
            if (i > 0) {
                closedUp += std::max(0.0, built[i].top + built[i].height - (built[i - 1].top + built[i - 1].height));
            } else if (i + 1 < flowing.size()) {
                closedUp += std::max(0.0, built[i + 1].top - built[i].top);
            }
            continue;
        }
        double top = built[i].top - closedUp;
        if (below >= 0) top = std::max(top, below + gap);
        const double height = neededHeight(view, view.frame().width(), built[i].height);
        give(view, top, height);
        below = top + height;
    }

    double contentBottom = 0, buttons = 0;
    for (const auto& child : subviews()) {
        const bool isButton = std::find(bottomButtons.begin(), bottomButtons.end(), child) != bottomButtons.end();
        if (!child->isHidden() && !isButton) contentBottom = std::max(contentBottom, child->frame().maxY());
    }
    std::vector<double> heights;
    for (const auto& button : bottomButtons) {
        const Place& place = builtPlace(*button);
        heights.push_back(neededHeight(*button, button->frame().width(), place.height));
        if (!button->isHidden()) buttons += heights.back() + buttonSpacing;
    }
    double y = std::max(contentBottom + buttonSpacing, bounds().height() - bottomMargin - (buttons - buttonSpacing));
    for (std::size_t i = 0; i < bottomButtons.size(); ++i) {
        if (bottomButtons[i]->isHidden()) continue;
        give(*bottomButtons[i], y, heights[i]);
        y += heights[i] + buttonSpacing;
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
