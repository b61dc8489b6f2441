/*
 * Draws the tooltip bubble once. make() pins the content view to all four edges. draw() builds one
 * shape layer from the rounded rectangle plus the tip triangle and puts it beneath the content.
 * tipPoint() and tipPath() agree on where the tip's apex lies. A missing tip position counts as
 * middle in both.
 */
#include "vantelo/main/TooltipView.h"

#include <utility>

#include "platform/ui/Color.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ShapeLayer.h"

namespace vantelo {
namespace {

// Half the 24-point base, so 12 points: the tip is a right-angled triangle with its apex 12 points
// from the base.
constexpr double tipHeight = TooltipView::TRIANGLE_WIDTH / 2;  // points
constexpr double cornerRadius = 10;                            // points

}  // namespace

TooltipView::TooltipView(ToolTipPosition tipPosition, ui::Rect frame) : ui::View(frame), tipPosition_(tipPosition) {
    // A left tip is drawn at negative x, outside the bounds, and clipping would cut it off.
    setClipsToBounds(false);
}

std::shared_ptr<TooltipView> TooltipView::make(std::shared_ptr<ui::View> contentView, ToolTipPosition tipPosition,
                                               ui::Rect frame) {
    auto tooltip = std::make_shared<TooltipView>(tipPosition, frame);
    contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    tooltip->addSubview(contentView);
    ui::LayoutConstraint::activate({
        contentView->topAnchor().constraintEqualTo(tooltip->topAnchor()),
        contentView->leadingAnchor().constraintEqualTo(tooltip->leadingAnchor()),
        contentView->trailingAnchor().constraintEqualTo(tooltip->trailingAnchor()),
        contentView->bottomAnchor().constraintEqualTo(tooltip->bottomAnchor()),
    });
    return tooltip;
}

ui::Point TooltipView::tipPoint() const {
    const ui::Rect bounds = this->bounds();
    if (tipPosition_.value_or(ToolTipPosition::middle) == ToolTipPosition::left) {
        // The apex of a left tip lies 12 points left of the view, level with the middle of the
        // bubble, which is 12 points shorter than the view. A 60-point-high view gives y = 24.
        return {bounds.minX() - tipHeight, (bounds.height() - tipHeight) * 0.5};
    }
    // The apex of a downward tip lies at the centre of the bottom edge. A 200 by 60 view gives
    // (100, 60).
    return {bounds.width() * 0.5, bounds.maxY()};
}

ui::BezierPath TooltipView::tipPath(ToolTipPosition tipPosition, const ui::Rect& roundRect, double viewWidth) {
    ui::BezierPath path;
    switch (tipPosition) {
        case ToolTipPosition::middle: {
            // The base runs along the bubble's bottom edge, from the centre minus 12 to the centre
            // plus 12, with the apex 12 below. A 200-wide view with a 48-high bubble gives
            // (88,48), (112,48) and (100,60).
            const double x0 = viewWidth * 0.5 - tipHeight;
            const double y0 = roundRect.maxY();
            path.moveTo({x0, y0});
            path.addLineTo({x0 + TRIANGLE_WIDTH, y0});
            path.addLineTo({x0 + tipHeight, y0 + tipHeight});
            break;
        }
        case ToolTipPosition::left: {
            // The base lies on the bubble's left edge, 24 points long and centred on its middle,
            // with the apex 12 to the left. A 48-high bubble at x 0 gives (0,12), (0,36) and
            // (−12,24).
            const double x0 = roundRect.minX() - tipHeight;
            const double y0 = roundRect.height() * 0.5 - tipHeight;
            path.moveTo({x0 + tipHeight, y0});
            path.addLineTo({x0 + tipHeight, y0 + TRIANGLE_WIDTH});
            path.addLineTo({x0, y0 + tipHeight});
            break;
        }
    }
    path.close();
    return path;
}

void TooltipView::draw(const ui::Rect&) {
    // A second pass would insert another shape layer on top of the first.
    if (isVisible_) return;
    // The bubble is laid out in the view's own bounds rather than its frame or the rectangle
    // being redrawn: presenters show a tooltip scaled down and animate it to full size, and the
    // frame of a scaled view is scaled with it.
    const ui::Rect bounds = this->bounds();
    roundRect_ = ui::Rect(bounds.minX(), bounds.minY(), bounds.width(), bounds.height() - tipHeight);

    auto path = ui::BezierPath::roundedRect(*roundRect_, cornerRadius);
    path.appendPath(tipPath(tipPosition_.value_or(ToolTipPosition::middle), *roundRect_, bounds.width()));

    auto shape = std::make_shared<ui::ShapeLayer>();
    shape->setPath(std::move(path));
    shape->setFillColor(ui::Color::whiteColor());
    shape->setShadowColor(ui::Color::blackColor());
    shape->setShadowOffset({0, 2});
    shape->setShadowRadius(9);
    shape->setShadowOpacity(0.2);
    // Index 0 puts the bubble below every other sublayer, so the content view stays above it.
    layer().insertSublayer(shape, 0);
    isVisible_ = true;
}

}  // namespace vantelo
